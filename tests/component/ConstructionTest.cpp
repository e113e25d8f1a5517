/*
 * Constructs the component on a form that already has handlers and expects both to still run, then
 * on owners it must reject with an exception.
 */
#include "TestWindow.h"

using namespace orvane;

TEST_F(TOrvaneTest, HooksTheOwnersHandlersAndChainsTheFormerOnes) {
  auto* Owner = new TForm(App.get());
  std::vector<std::string> Seen;
  Owner->OnShow = [&](TObject*) { Seen.push_back("show"); };
  Owner->OnCloseQuery = [&](TObject*, bool& CanClose) {
    Seen.push_back(CanClose ? "close asked, allowed" : "close asked, refused");
    CanClose = false;
  };
  // Built only after the handlers are assigned, since it can chain only those it finds.
  auto* Component = new TOrvane(Owner);
  Component->IniFileName.clear();
  Component->LoadNewOnStart = false;
  Owner->Show();
  EXPECT_FALSE(Owner->CloseRequested());
  EXPECT_EQ(Seen, (std::vector<std::string>{"show", "close asked, allowed"}));
}

TEST_F(TOrvaneTest, RefusesAnOwnerThatIsNotAForm) {
  TComponent NotAForm(nullptr);
  EXPECT_THROW(TOrvane Component(&NotAForm), EInvalidCast);
  // The throwing constructor must not leave a dead component in its owner's list.
  EXPECT_EQ(NotAForm.ComponentCount(), 0);
  EXPECT_THROW(TOrvane Component(nullptr), EInvalidOperation);
}
