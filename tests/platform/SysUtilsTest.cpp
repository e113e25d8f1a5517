/*
 * Checks how Format fills placeholders and how strictly StrToInt parses, including the inputs each
 * must refuse by throwing.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"

using namespace orvane;

namespace {

TEST(FormatTest, PutsTheArgumentInItsOnePlaceholder) {
  EXPECT_EQ(Format("File %s not found.", "a.txt"), "File a.txt not found.");
  EXPECT_EQ(Format("No name here", "a.txt"), "No name here");
  EXPECT_EQ(Format("%s: 100%%", "%s %d"), "%s %d: 100%");  // the argument is never a format
}

TEST(FormatTest, AnyPlaceholderWithoutItsArgumentRaisesTheFormatError) {
  // A single argument fills a single %s, so a second one throws, as do other letters such as %d
  // and a lone % at the end.
  for (const char* Fmt : {"File %s … %s", "%s%s", "%d", "File %s has %d", "100%", "%x %s"})
    EXPECT_THROW(Format(Fmt, "a.txt"), EFormatError) << Fmt;
}

TEST(FormatTest, SeveralArgumentsTakeThePlaceholdersInTurn) {
  EXPECT_EQ(Format("Changes to %s from %s.", {"a.txt", "%s"}), "Changes to a.txt from %s.");
  // A spare argument is ignored, whereas a third %s with two arguments throws.
  EXPECT_EQ(Format("%s and 5%%", {"x", "unused"}), "x and 5%");
  for (const char* Fmt : {"%s %s %s", "%s %d", "%s%"}) EXPECT_THROW(Format(Fmt, {"a", "b"}), EFormatError) << Fmt;
}

TEST(StrToIntTest, TakesOnlyDecimalIntegers) {
  // Both ends of int32_t are accepted; one step past either, 2147483648 or -2147483649, must throw
  // and not wrap.
  const std::pair<const char*, int32_t> Accepted[] = {
      {"5", 5}, {"-5", -5}, {"+5", 5}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
  for (const auto& [Text, Value] : Accepted) EXPECT_EQ(StrToInt(Text), Value) << Text;
  for (const char* Text :
       {"", " 4", "4 ", "\t5", "0x10", "5.0", "2147483648", "-2147483649", "+", "-", "+-5", "++5", "4a", "\n4"})
    EXPECT_THROW(StrToInt(Text), EConvertError) << '"' << Text << '"';
}

}  // namespace
