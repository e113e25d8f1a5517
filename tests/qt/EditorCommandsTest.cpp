// The editor's Edit and View menus and its status bar, through the real
// window: every command reaches the memo by its menu and by its key, a key a
// focused field edits with stays that field's, and the status bar counts
// what the user counts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "QtEditorPane.h"
#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

const Qt::KeyboardModifiers Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier;

class TEditorCommandsTest : public TWindowTest {
 protected:
  TQtTextView* View() { return WidgetOf<TQtTextView>(Form->Memo1); }
  TQtEditorPane* Pane() { return WidgetOf<TQtEditorPane>(Form->Memo1); }
  QString Status(const char* Field) {
    auto* Label = Pane()->StatusBar()->findChild<QLabel*>(QLatin1String(Field));
    return Label && !Label->isHidden() ? Label->text() : QString();
  }
  void Open(const std::string& Bytes, const std::string& FileName = "doc.txt") {
    if (!Window() || !Window()->isVisible()) ShowWindow();
    const std::string Name = MakeFile(FileName, Bytes);
    Form->Orvane->OpenFileName(Name);
    ASSERT_EQ(Form->Orvane->CurrentFileName(), Name);
    View()->setFocus();
  }
  void Type(const char* Utf8) {
    for (QChar C : QString::fromUtf8(Utf8)) {
      QKeyEvent Event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QApplication::sendEvent(View(), &Event);
    }
  }
  QMenu* MenuTitled(const QString& Title) {
    for (QAction* Action : Window()->menuBar()->actions())
      if (Action->menu() && Action->text() == Title) return Action->menu();
    return nullptr;
  }
  // As the user picks an item: its menu drops down first.
  static void Choose(TMenuItem* Item) {
    Item->Parent()->Click();
    Item->Click();
  }
  QStringList Texts(QMenu* Menu) {
    QStringList Result;
    for (QAction* Action : Menu->actions()) Result << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    return Result;
  }
};

TEST_F(TEditorCommandsTest, TheEditAndViewMenusNameEachCommandWithItsKey) {
  ShowWindow();
  QMenu* Edit = MenuTitled(QStringLiteral("&Edit"));
  QMenu* ViewMenu = MenuTitled(QStringLiteral("&View"));
  ASSERT_NE(Edit, nullptr);
  ASSERT_NE(ViewMenu, nullptr);
  EXPECT_EQ(Texts(Edit),
            (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V",
                         "&Delete\tDel", "Select &All\tCtrl+A", "-", "&Find...\tCtrl+F", "Find &Next\tF3",
                         "Find Pre&vious\tShift+F3", "R&eplace...\tCtrl+H", "-", "&Go to Line...\tCtrl+G"}));
  EXPECT_EQ(Texts(ViewMenu), (QStringList{"&Wrap Lines\tCtrl+Shift+W", "-", "Zoom &In\tCtrl++", "Zoom &Out\tCtrl+-",
                                          "&Reset Zoom\tCtrl+0", "-", "&Status Bar"}));
  // Checked as the memo is: wrapping and the status bar are on.
  EXPECT_TRUE(ViewMenu->actions().at(0)->isChecked());
  EXPECT_TRUE(ViewMenu->actions().last()->isChecked());
}

// Alt with a title's key opens that menu: no recent entry may take E or V,
// however long the list.
TEST_F(TEditorCommandsTest, RecentEntriesLeaveTheNewTitlesKeysAlone) {
  std::vector<std::string> Names;
  for (int i = 0; i < 20; ++i) Names.push_back(MakeFile("f" + std::to_string(i) + ".txt", "x"));
  WriteRecentList(Names);
  Form->Edit1->SetText("20");
  ShowWindow();
  int Entries = 0;
  for (QAction* Action : FileMenuWidget()->actions()) {
    const QString Text = Action->text();
    if (!Text.contains(QStringLiteral(".txt"))) continue;
    ++Entries;
    for (const char* Taken : {"Alt+E", "Alt+V", "Alt+F"})
      EXPECT_FALSE(Text.endsWith(QLatin1String(Taken))) << Text.toStdString();
  }
  EXPECT_EQ(Entries, 20);
}

// The commands by their keys, and the same through the menu's actions.
TEST_F(TEditorCommandsTest, EditCommandsReachTheMemoByKeyAndByMenu) {
  Open("one two");
  QTest::keyClick(View(), Qt::Key_A, Ctrl);
  QTest::keyClick(View(), Qt::Key_X, Ctrl);
  EXPECT_EQ(View()->Text(), "");
  QTest::keyClick(View(), Qt::Key_V, Ctrl);
  EXPECT_EQ(View()->Text(), "one two");
  QTest::keyClick(View(), Qt::Key_Z, Ctrl);
  EXPECT_EQ(View()->Text(), "");
  Choose(Form->RedoItem);
  EXPECT_EQ(View()->Text(), "one two");
  Choose(Form->SelectAllItem);
  Choose(Form->DeleteItem);
  EXPECT_EQ(View()->Text(), "");
  Choose(Form->UndoItem);
  EXPECT_EQ(View()->Text(), "one two");
}

// Greyed out as the menu drops down, and matched again when it could run:
// a key pressed outside the text still undoes once there is something to undo.
TEST_F(TEditorCommandsTest, AGreyedItemComesBackForItsKey) {
  Open("abc");
  Form->EditMenu->Click();
  EXPECT_FALSE(Form->UndoItem->Enabled());
  EXPECT_FALSE(Form->CopyItem->Enabled());
  Type("x");
  auto* Box = WidgetOf<QCheckBox>(Form->CheckBox1);
  Box->setFocus();
  QTest::keyClick(Box, Qt::Key_Z, Ctrl);
  EXPECT_EQ(View()->Text(), "abc");
}

// Ctrl+C, Ctrl+V and Delete in a line edit work on its own text, not the
// document's, though the Edit menu names those keys.
TEST_F(TEditorCommandsTest, AFocusedFieldKeepsItsEditingKeys) {
  Open("document");
  QTest::keyClick(View(), Qt::Key_A, Ctrl);
  auto* Field = WidgetOf<QLineEdit>(Form->Edit1);
  Field->setText("12");
  Field->setFocus();
  Field->setCursorPosition(0);
  QTest::keyClick(Field, Qt::Key_Delete);
  EXPECT_EQ(Field->text(), "2");
  EXPECT_EQ(View()->Text(), "document");
  QTest::keyClick(Field, Qt::Key_A, Ctrl);
  QTest::keyClick(Field, Qt::Key_C, Ctrl);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_V, Ctrl);
  EXPECT_EQ(View()->Text(), "2");
}

TEST_F(TEditorCommandsTest, WrapFollowsTheMenuTheKeyAndTheViewsOwnMenu) {
  Open("text");
  QTest::keyClick(View(), Qt::Key_W, Ctrl | Shift);
  EXPECT_FALSE(View()->WrapLines());
  EXPECT_FALSE(Form->Memo1->WordWrap());
  EXPECT_EQ(Status("Wrap"), "No Wrap");
  Choose(Form->WrapItem);
  EXPECT_TRUE(View()->WrapLines());
  // The view's right-click menu turns it off: the View menu shows it.
  View()->SetWrapLines(false);
  Form->ViewMenu->Click();
  EXPECT_FALSE(Form->WrapItem->Checked());
  Choose(Form->StatusBarItem);
  EXPECT_TRUE(Pane()->StatusBar()->isHidden());
}

TEST_F(TEditorCommandsTest, ZoomByKeyWheelAndMenuAndBackToTheWindowsFont) {
  Open("text");
  const qreal Base = View()->font().pointSizeF();
  const qreal Height = View()->fontMetrics().height();
  QTest::keyClick(View(), Qt::Key_Plus, Ctrl);
  QTest::keyClick(View(), Qt::Key_Equal, Ctrl);
  EXPECT_EQ(View()->Zoom(), 2);
  EXPECT_GT(View()->fontMetrics().height(), Height);
  EXPECT_EQ(Status("Zoom"), "121%");
  QWheelEvent Wheel(QPointF(10, 10), View()->mapToGlobal(QPoint(10, 10)), {}, QPoint(0, 120), Qt::NoButton, Ctrl,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(View()->viewport(), &Wheel);
  EXPECT_EQ(View()->Zoom(), 3);
  QTest::keyClick(View(), Qt::Key_Minus, Ctrl);
  EXPECT_EQ(View()->Zoom(), 2);
  QTest::keyClick(View(), Qt::Key_0, Ctrl);
  EXPECT_EQ(View()->Zoom(), 0);
  EXPECT_EQ(View()->font().pointSizeF(), Base);
  EXPECT_EQ(Status("Zoom"), "");
  for (int i = 0; i < 60; ++i) Choose(Form->ZoomOutItem);
  EXPECT_EQ(View()->Zoom(), TQtTextView::MinZoom);
  const QFont Smallest = View()->font();
  EXPECT_GE(Smallest.pointSizeF() > 0 ? Smallest.pointSizeF() : Smallest.pixelSize(), 4.0);
}

// Overwrite mode replaces a whole character, never half of one, and never
// the line's break; a selection is replaced as in insert mode.
TEST_F(TEditorCommandsTest, OverwriteTypesOverWholeCharacters) {
  struct TCase {
    const char* Text;
    size_t Caret;
    const char* Typed;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"abc", 0, "XY", "XYc"},
      {"e\xCC\x81z", 0, "a", "az"},                                     // e + combining acute: one character
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBBx", 0, "a", "ax"},  // a ZWJ sequence
      {"ab\ncd", 1, "XYZ", "aXYZ\ncd"},                                 // at the line's end it inserts
      {"\xD7\xA9\xD7\x9C", 0, "x", "x\xD7\x9C"},                        // Hebrew
  };
  Open("");
  QTest::keyClick(View(), Qt::Key_Insert);
  ASSERT_TRUE(View()->Overwrite());
  EXPECT_EQ(Status("Mode"), "OVR");
  for (const TCase& Case : Cases) {
    Form->Memo1->SetText(Case.Text);
    View()->SetCaretPosition(Case.Caret);
    Type(Case.Typed);
    EXPECT_EQ(View()->Text(), Case.Expected) << Case.Text;
  }
  Form->Memo1->SetText("abcd");
  View()->SelectRange(1, 3);
  Type("X");
  EXPECT_EQ(View()->Text(), "aXd");
  // A run typed over is one undo step, which gives back every byte.
  Form->Memo1->SetText(
      "e\xCC\x81"
      "bcd\nnext");
  View()->SetCaretPosition(0);
  Type("WXYZ!");
  EXPECT_EQ(View()->Text(), "WXYZ!\nnext");
  QTest::keyClick(View(), Qt::Key_Z, Ctrl);
  EXPECT_EQ(View()->Text(),
            "e\xCC\x81"
            "bcd\nnext");
  QTest::keyClick(View(), Qt::Key_Y, Ctrl);
  EXPECT_EQ(View()->Text(), "WXYZ!\nnext");
  QTest::keyClick(View(), Qt::Key_Insert);
  EXPECT_FALSE(View()->Overwrite());
  EXPECT_EQ(Status("Mode"), "INS");
}

// The column counts characters as the user sees them, from 1; the
// selection's size too; the format is the file's as it was read.
TEST_F(TEditorCommandsTest, TheStatusBarCountsCharactersAsTheUserSeesThem) {
  struct TCase {
    const char* Text;
    size_t Caret;  // a byte offset
    const char* Position;
  };
  const TCase Cases[] = {
      {"abc", 2, "Ln 1, Col 3"},
      {"x\ne\xCC\x81"
       "e\xCC\x81y",
       8, "Ln 2, Col 3"},
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBBz", 11, "Ln 1, Col 2"},
      {"\tab", 1, "Ln 1, Col 2"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 4, "Ln 1, Col 3"},
  };
  Open("");
  for (const TCase& Case : Cases) {
    Form->Memo1->SetText(Case.Text);
    View()->SetCaretPosition(Case.Caret);
    EXPECT_EQ(Status("Position"), Case.Position) << Case.Text;
  }
  Form->Memo1->SetText(
      "e\xCC\x81"
      "abc\nd");
  View()->SelectRange(0, 7);
  EXPECT_EQ(Status("Selection"), "5 selected");
  View()->SetCaretPosition(2);
  EXPECT_EQ(Status("Selection"), "");
}

TEST_F(TEditorCommandsTest, TheStatusBarShowsTheFilesEncodingAndBreaks) {
  Open("one\r\ntwo\r\n");
  EXPECT_EQ(Status("Encoding"), "UTF-8");
  EXPECT_EQ(Status("LineBreaks"), "CRLF");
  static const char Wide[] = "\xFF\xFEo\0n\0e\0\n\0t\0\r\0\n\0";
  Open(std::string(Wide, sizeof Wide - 1), "wide.txt");
  EXPECT_EQ(Status("Encoding"), "UTF-16LE BOM");
  EXPECT_EQ(Status("LineBreaks"), "LF, mixed");
}

// Far into a long line, the column is counted in slices: exact once done,
// and the window answers meanwhile.
TEST_F(TEditorCommandsTest, AColumnFarIntoALongLineIsExact) {
  std::string Line;
  for (int i = 0; i < 400000; ++i)
    Line +=
        "e\xCC\x81"
        "ab ";
  Open(Line);
  QTest::keyClick(View(), Qt::Key_End, Ctrl);
  const QString Expected = QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(1600001));
  for (int i = 0; i < 2000 && Status("Position") != Expected; ++i) QTest::qWait(10);
  EXPECT_EQ(Status("Position").toStdString(), Expected.toStdString());
  QTest::keyClick(View(), Qt::Key_Left);
  EXPECT_EQ(Status("Position").toStdString(),
            QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(1600000)).toStdString());
  // Typing there counts what was typed, at once: the line before it is as
  // it was. A mark typed joins the character before it.
  QTest::keyClick(View(), Qt::Key_End, Ctrl);
  QTest::keyClicks(View(), "xy");
  EXPECT_EQ(Status("Position").toStdString(),
            QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(1600003)).toStdString());
  QKeyEvent Mark(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0301)));
  QApplication::sendEvent(View(), &Mark);
  for (int i = 0; i < 2000 && Status("Position").contains(QStringLiteral("…")); ++i) QTest::qWait(10);
  EXPECT_EQ(Status("Position").toStdString(),
            QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(1600003)).toStdString());
  // An edit before the column counts it again.
  QTest::keyClick(View(), Qt::Key_Home, Ctrl);
  QTest::keyClick(View(), Qt::Key_Delete);
  QTest::keyClick(View(), Qt::Key_End, Ctrl);
  for (int i = 0; i < 2000 && Status("Position").contains(QStringLiteral("…")); ++i) QTest::qWait(10);
  EXPECT_EQ(Status("Position").toStdString(),
            QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(1600002)).toStdString());
}

// Keys typed while a long line's column is still being counted: each count
// goes on from where the one before it got, and the column comes out exact.
TEST_F(TEditorCommandsTest, TypingWhileAColumnIsCountedKeepsItExact) {
  Open(std::string(24'000'000, 'k'));
  QTest::keyClick(View(), Qt::Key_End, Ctrl);
  QTest::keyClicks(View(), "abc");
  QTest::keyClick(View(), Qt::Key_Left);
  QTest::keyClicks(View(), "d");
  const QString Expected = QStringLiteral("Ln 1, Col %1").arg(QLocale().toString(24'000'004));
  for (int i = 0; i < 2000 && Status("Position") != Expected; ++i) QTest::qWait(5);
  EXPECT_EQ(Status("Position").toStdString(), Expected.toStdString());
}

}  // namespace
