/*
 * Checks that a caption drops the folder first and then everything from the first dot on, so
 * "my.notes.txt" gives "my" and a name without a dot gives nothing.
 */
#include <gtest/gtest.h>

#include "MainFrm.h"

using namespace orvane;

TEST(CaptionFor, KeepsThePartOfTheNameBeforeItsFirstDot) {
  const struct {
    const char* FileName;
    const char* Caption;
  } Cases[] = {
      {"/texts/letter.txt", "TOrvane - letter"},
      {"/texts/my.notes.txt", "TOrvane - my"},
      {"/texts/README", "TOrvane - "},
      {"/texts/.hidden", "TOrvane - "},
      {"New File.txt", "TOrvane - New File"},
      {"/a.b/c", "TOrvane - "},
  };
  for (const auto& Case : Cases) EXPECT_EQ(CaptionFor(Case.FileName), Case.Caption) << Case.FileName;
}
