// Documents keep their bytes through the real window: an edit changes only
// what it touches, an undo of every edit gives back the file as it was read,
// and a character the file's encoding can't hold is saved only as the user
// agrees.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>

#include "ModalAnswerer.h"
#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

using namespace std::string_literals;

// One stroke of a scripted edit. Press looks at Typed first: when it is set, Key and Modifiers are
// ignored and the text goes in character by character; when it is null, the key is clicked with
// its modifiers.
struct TKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  const char* Typed = nullptr;  // characters, typed one key each
};

const Qt::KeyboardModifiers Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier;

// Edits a document by sending key events to the memo's view, then compares the file's bytes on
// disk. OpenDocument has to run first: it writes the file, opens it in the window and sets Name,
// which the tests read back after each Save.
class TKeepBytesTest : public TWindowTest {
 protected:
  TQtTextView* View() { return WidgetOf<TQtTextView>(Form->Memo1); }
  void OpenDocument(const std::string& Bytes) {
    Name = MakeFile("doc.txt", Bytes);
    ShowWindow();
    Form->Orvane->OpenFileName(Name);
    ASSERT_EQ(Form->Orvane->CurrentFileName(), Name);
    QTest::keyClick(View(), Qt::Key_Home, Ctrl);  // an open of the same file keeps the caret's line
  }
  void Press(const std::vector<TKey>& Keys) {
    for (const TKey& K : Keys) {
      if (!K.Typed) {
        QTest::keyClick(View(), K.Key, K.Modifiers);
        continue;
      }
      // The character travels in the event's text under Qt::Key_unknown, so letters with no key
      // code of their own can be typed too. The UTF-8 bytes are decoded first: "\xC3\xA9" is one
      // event, not two.
      for (QChar C : QString::fromUtf8(K.Typed)) {
        QKeyEvent Event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
        QApplication::sendEvent(View(), &Event);
      }
    }
  }
  // Runs until the view has nothing left to undo, so a case need not know into how many undo steps
  // its keys were grouped.
  void UndoAll() {
    while (View()->CanUndo()) QTest::keyClick(View(), Qt::Key_Z, Ctrl);
  }
  void RedoAll() {
    while (View()->CanRedo()) QTest::keyClick(View(), Qt::Key_Y, Ctrl);
  }
  void Save() { QTest::keyClick(View(), Qt::Key_S, Ctrl); }

  std::string Name;
};

TKey Type(const char* Utf8) { return {Qt::Key_unknown, Qt::NoModifier, Utf8}; }

// A file of style CRLF with an LF, a lone CR and no break at its end.
const std::string Mixed = "one\r\ntwo\nthree\rfour";

// Each case is saved three times: edited, undone and redone. For the line split, Down and Right
// put the caret after the "t" of "two"; Return inserts the first line's CRLF there, and "wo" keeps
// the LF the line had, which gives "t\r\nwo\n".
TEST_F(TKeepBytesTest, AnEditChangesOnlyTheBytesItTouchesAndUndoGivesThemBack) {
  const struct {
    const char* Name;
    std::vector<TKey> Keys;
    std::string Saved;
  } Cases[] = {
      {"typing in a line", {{Qt::Key_End}, Type("!")}, "one!\r\ntwo\nthree\rfour"},
      {"a new line takes the first line's style", {{Qt::Key_Down}, {Qt::Key_Return}}, "one\r\n\r\ntwo\nthree\rfour"},
      {"a line split keeps its break on the second half",
       {{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Return}},
       "one\r\nt\r\nwo\nthree\rfour"},
      {"joining two lines drops the first one's break", {{Qt::Key_Down}, {Qt::Key_End}, {Qt::Key_Delete}},
       "one\r\ntwothree\rfour"},
      {"deleting whole lines", {{Qt::Key_Down, Shift}, {Qt::Key_Down, Shift}, {Qt::Key_Delete}}, "three\rfour"},
      {"a paste takes the first line's style",
       {{Qt::Key_A, Ctrl}, {Qt::Key_X, Ctrl}, {Qt::Key_V, Ctrl}},
       "one\r\ntwo\r\nthree\r\nfour"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    OpenDocument(Mixed);
    Press(C.Keys);
    Save();
    EXPECT_EQ(ReadAll(Name), C.Saved);
    // The undo reaches back past the save just made, so saving must not clear the undo history.
    UndoAll();
    Save();
    EXPECT_EQ(ReadAll(Name), Mixed) << "after undo";
    RedoAll();
    Save();
    EXPECT_EQ(ReadAll(Name), C.Saved) << "after redo";
    // Starts the next case from a document that counts as unchanged.
    Form->Orvane->FileChanged = false;
  }
}

TEST_F(TKeepBytesTest, EveryKindOfFileComesBackAfterEditsAndUndo) {
  const struct {
    const char* Name;
    // The s suffix on some literals keeps their embedded zero bytes; without it the string would
    // end at the first one. Literals such as "\x7F" "ELF" are split because a hex escape would
    // otherwise swallow the E as another digit.
    std::string Bytes;
  } Files[] = {
      {"Windows-1252", "\x93" "caf\xE9\x94 \x80\r\nx\n\r"},
      {"UTF-16LE", "\xFF\xFE" "a\0\r\0\n\0\xAC\x20\n\0b\0"s},
      {"UTF-16BE", "\xFE\xFF\0a\0\r\0\r\0\n"s},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFx\ry\r\n"},
      {"binary", "\x7F" "ELF\x02\x01\0\0\r\r\n\xFF\xFE\n\r\0\x90"s},
  };
  // Covers an insert, a split, a join by Backspace, the deletion of a selection and typing after
  // it. The typed é exists in Windows-1252 as well, so that file can be saved in its own encoding.
  const std::vector<TKey> Edits = {{Qt::Key_End},  Type("\xC3\xA9"), {Qt::Key_Return}, {Qt::Key_Down},
                                   {Qt::Key_Backspace}, {Qt::Key_Down, Shift},  {Qt::Key_Delete}, Type("z")};
  for (const auto& F : Files) {
    SCOPED_TRACE(F.Name);
    OpenDocument(F.Bytes);
    const std::string Text = Form->Memo1->Text();
    Press(Edits);
    Save();
    // Without this check, edits that did nothing would let the undo comparison below pass.
    EXPECT_NE(ReadAll(Name), F.Bytes);
    const std::string Edited = Form->Memo1->Text();
    UndoAll();
    EXPECT_EQ(Form->Memo1->Text(), Text);
    Save();
    EXPECT_EQ(ReadAll(Name), F.Bytes);
    // What the edit saved reads back as the text that was saved.
    RedoAll();
    Save();
    Form->Orvane->OpenFileName(Name);
    EXPECT_EQ(Form->Memo1->Text(), Edited);
  }
}

TEST_F(TKeepBytesTest, ACharacterTheEncodingCannotHoldIsSavedOnlyAsTheUserAgrees) {
  const std::string Original = "\x93quoted\x94\r\n";
  OpenDocument(Original);
  // U+4E2D, typed at the end of the line, has no place in Windows-1252.
  Press({{Qt::Key_End}, Type("\xE4\xB8\xAD")});
  QString Question;
  {
    // The answer must be registered before Save, which doesn't return while the question is open.
    // The closing brace destroys the answerer, and that fails the test if the question never came.
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Question = Box->windowTitle() + "|" + qobject_cast<QMessageBox*>(Box)->text();
      PressButton(Box, QMessageBox::No);
    });
    Save();
  }
  EXPECT_EQ(Question.toStdString(), "Quillmere|The file " + Name +
                                        " is saved as Windows-1252, which cannot hold some of its characters. "
                                        "Save it as UTF-8 instead?");
  EXPECT_EQ(ReadAll(Name), Original);
  // After No the document still counts as changed and the file is untouched, so the second Save
  // meets the same question.
  EXPECT_TRUE(Form->Orvane->FileChanged);
  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::Yes); });
    Save();
  }
  // The whole file is converted, not just the new character: each quote grows from one byte, such
  // as 0x93, to three, E2 80 9C. The CRLF stays and no byte-order mark is added.
  EXPECT_EQ(ReadAll(Name), "\xE2\x80\x9Cquoted\xE2\x80\x9D\xE4\xB8\xAD\r\n");
  EXPECT_FALSE(Form->Orvane->FileChanged);
  EXPECT_EQ(Form->Memo1->Format().Encoding, TTextEncoding::Utf8);
  Press({Type("!")});
  Save();  // UTF-8 from then on: no question
  EXPECT_EQ(ReadAll(Name), "\xE2\x80\x9Cquoted\xE2\x80\x9D\xE4\xB8\xAD!\r\n");
}

}  // namespace
