/*
 * Drives the real window with Qt key presses, mouse clicks and menu actions, then checks what the
 * user would see as well as the state behind it. A test that needs files or a recent list prepares
 * them before ShowWindow, and input follows only after it. Keys typed into Memo1 or Edit1 and
 * triggered actions run the form's handlers, whose effects are read back from the title, the
 * editor text, the File menu and Form->Orvane. Where a command opens a modal dialog, the answer is
 * queued first, because the call that opens the dialog does not return until it closes.
 */
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include "QtTextView.h"

#include "ModalAnswerer.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

TEST_F(TWindowTest, IsBuiltAsStoredAndStartsANewDocument) {
  ShowWindow();
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - New File");
  EXPECT_EQ(WidgetOf<TQtTextView>(Form->Memo1)->Text(), "");
  EXPECT_EQ(WidgetOf<QLabel>(Form->Label2)->text().toStdString(), "IniPath: " + Folder.string() + "/");
  EXPECT_EQ(WidgetOf<QLineEdit>(Form->Edit1)->text(), "4");
  EXPECT_TRUE(WidgetOf<QCheckBox>(Form->CheckBox1)->isChecked());
  EXPECT_EQ(Window()->menuBar()->actions().at(0)->text(), "&File");
  QStringList Captions;
  // Menu texts carry the shortcut after a tab, so only the part before the first tab is compared:
  // "&1 path\tAlt+1" would give "&1 path".
  for (const QString& Text : VisibleFileMenuTexts()) Captions << Text.section(QLatin1Char('\t'), 0, 0);
  EXPECT_EQ(Captions, (QStringList{"&New", "&Open...", "&Save", "Save &As...", "-", "E&xit"}));
  EXPECT_TRUE(WidgetOf<TQtTextView>(Form->Memo1)->hasFocus());
}

// The menus stay in the window, and the overflow button a window too
// narrow for them shows has the style's icon, read only when it is drawn.
TEST_F(TWindowTest, ANarrowWindowsMenuOverflowButtonHasTheStylesIcon) {
  ShowWindow();
  QMenuBar* Bar = Window()->menuBar();
  EXPECT_FALSE(Bar->isNativeMenuBar());
  auto* Overflow = Bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(Overflow, nullptr);
  // The width ends 20 pixels past the first menu title, which leaves no room for the rest and
  // makes the bar show its overflow button. The new layout may arrive later through events, hence
  // the wait below.
  Window()->resize(Bar->actionGeometry(Bar->actions().at(0)).right() + 20, Window()->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Overflow->isVisible(); }));
  const QImage Style = QApplication::style()
                           ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                           .pixmap(Overflow->iconSize())
                           .toImage();
  ASSERT_FALSE(Style.isNull());
  // Image comparison also looks at the pixel format, so the icon is converted to the reference's
  // format first.
  EXPECT_EQ(Overflow->icon().pixmap(Overflow->iconSize()).toImage().convertToFormat(Style.format()), Style);
}

TEST_F(TWindowTest, MenuClickRunsTheCommandThroughARealDialog) {
  ShowWindow();
  QTest::keyClicks(WidgetOf<TQtTextView>(Form->Memo1), "hello");
  EXPECT_TRUE(Form->Orvane->FileChanged);
  const auto Target = (Folder / "saved.txt").string();
  {
    TModalAnswerer Answers;
    // Registered before the trigger, since the dialog blocks inside trigger() and the test could
    // not reach it afterwards.
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, Target); });
    FileMenuWidget()->actions().at(3)->trigger();  // Save As...
  }
  EXPECT_EQ(ReadAll(Target), "hello");
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - saved");
  EXPECT_FALSE(Form->Orvane->FileChanged);
}

TEST_F(TWindowTest, RefusedCloseKeepsTheWindow) {
  ShowWindow();
  QTest::keyClicks(WidgetOf<TQtTextView>(Form->Memo1), "unsaved");
  QString Question;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Question = Box->windowTitle() + "|" + qobject_cast<QMessageBox*>(Box)->text();
      PressButton(Box, QMessageBox::Cancel);
    });
    EXPECT_FALSE(Window()->close());
  }
  // The part before the bar is the box's title, the rest its message.
  EXPECT_EQ(Question, "My Caption|File New File.txt has changed. Should I save? (Custom String)");
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_EQ(WidgetOf<TQtTextView>(Form->Memo1)->Text(), "unsaved");
  {
    TModalAnswerer Answers;
    // Answering No lets the same close go through, although the text was never saved.
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::No); });
    EXPECT_TRUE(Window()->close());
  }
  EXPECT_FALSE(Window()->isVisible());
}

TEST_F(TWindowTest, AnErrorInAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
  ShowWindow();
  QString Shown;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Shown = Box->windowTitle() + "|" + qobject_cast<QMessageBox*>(Box)->text();
      PressButton(Box, QMessageBox::Ok);
    });
    auto* Edit = WidgetOf<QLineEdit>(Form->Edit1);
    Edit->setFocus();
    // With the old "4" selected, the typed character replaces it, so the message quotes 'x' alone
    // and not a mix of both.
    Edit->selectAll();
    QTest::keyClicks(Edit, "x");
  }
  EXPECT_EQ(Shown, "Quillmere|'x' is not a valid integer value");
  // The rejected text leaves the limit at its earlier value.
  EXPECT_EQ(Form->Orvane->MaxList(), 4);
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(TWindowTest, RecentEntriesShowTheirShortcutsAndAltDigitOpensOneWithTheMenuClosed) {
  const auto A = MakeFile("a.txt", "alpha");
  const auto B = MakeFile("b.txt", "beta");
  WriteRecentList({B, A});
  ShowWindow();
  const QStringList Texts = VisibleFileMenuTexts();
  // Six fixed items, one separator and two entries make nine, so the entries start at index 7, in
  // the order of the written list: B, then A.
  ASSERT_EQ(Texts.size(), 9);
  EXPECT_EQ(Texts[6], "-");
  EXPECT_EQ(Texts[7].toStdString(), "&1 " + B + "\tAlt+1");
  EXPECT_EQ(Texts[8].toStdString(), "&2 " + A + "\tAlt+2");
  QTest::keyClick(WidgetOf<TQtTextView>(Form->Memo1), Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - a");
  EXPECT_EQ(WidgetOf<TQtTextView>(Form->Memo1)->Text(), "alpha");
}

// However many entries there are, Alt+F drops the File menu down; the
// fifteenth entry, whose accelerator is F, opens from inside the open menu.
class TAltFTable : public TWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(TAltFTable, AltFOpensTheFileMenuAndFInsideItPicksTheFifteenthEntry) {
  const int Count = GetParam();
  std::vector<std::string> Names;
  for (int i = 0; i < Count; ++i)
    Names.push_back(MakeFile("f" + std::to_string(i) + ".txt", "text " + std::to_string(i)));
  WriteRecentList(Names);
  // The limit must cover the largest Count, 35; the default of 4 seen in the other tests is too
  // small for these lists.
  Form->Orvane->SetMaxList(35);
  ShowWindow();
  QTest::keyClick(WidgetOf<TQtTextView>(Form->Memo1), Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == FileMenuWidget(); }))
      << "Alt+F did not open the File menu";
  // Alt+F must only open the menu. A changed title here would mean it had opened the fifteenth
  // entry directly.
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - New File");
  QTest::keyClick(FileMenuWidget(), Qt::Key_F);
  // Names count from zero, so the fifteenth entry is f14. With 14 entries F picks nothing and the
  // menu has to be closed with Escape.
  if (Count >= 15) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window()->windowTitle() == "TOrvane - f14"; }))
        << Window()->windowTitle().toStdString();
  } else {
    QTest::keyClick(FileMenuWidget(), Qt::Key_Escape);
    EXPECT_EQ(Window()->windowTitle(), "TOrvane - New File");
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

// 14 and 15 lie on either side of the point where an entry gets F; 35 fills the list to the limit
// set in the test.
INSTANTIATE_TEST_SUITE_P(Entries, TAltFTable, ::testing::Values(14, 15, 35),
                         [](const auto& Info) { return std::to_string(Info.param); });

TEST_F(TWindowTest, AnEntryRebuildingTheMenuFromItsOwnClickLeavesNothingDangling) {
  const auto A = MakeFile("a.txt", "alpha");
  const auto B = MakeFile("b.txt", "beta");
  WriteRecentList({A, B});
  Form->Orvane->MoveToTop = true;
  ShowWindow();
  // Index 8 is the second entry, B, after six fixed items, the separator and A. QPointer turns
  // null when the action is destroyed, so it can be checked safely afterwards.
  QPointer<QAction> Clicked = FileMenuWidget()->actions().at(8);
  Clicked->trigger();  // the handler rebuilds the menu and frees this very entry
  QApplication::processEvents();
  // processEvents() alone does not carry out deferred deletions, so they are delivered explicitly
  // before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Clicked.isNull());
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - b");
  // With MoveToTop set, opening B moves it from second place to first, so it now has Alt+1.
  EXPECT_EQ(VisibleFileMenuTexts()[7].toStdString(), "&1 " + B + "\tAlt+1");
}

TEST_F(TWindowTest, UntickingTheCheckBoxTakesTheEntriesOutOfTheMenu) {
  const auto A = MakeFile("a.txt", "alpha");
  WriteRecentList({A});
  ShowWindow();
  ASSERT_EQ(VisibleFileMenuTexts().size(), 8);
  QTest::mouseClick(WidgetOf<QCheckBox>(Form->CheckBox1), Qt::LeftButton);
  EXPECT_FALSE(Form->Orvane->EnableMenuList());
  // The separator goes along with the single entry, taking the count from 8 to the 6 fixed items;
  // ticking the box again brings both back.
  EXPECT_EQ(VisibleFileMenuTexts().size(), 6);
  QTest::mouseClick(WidgetOf<QCheckBox>(Form->CheckBox1), Qt::LeftButton);
  EXPECT_EQ(VisibleFileMenuTexts().size(), 8);
}

}  // namespace
