/*
 * Drives a text view as a screen reader would and checks both what the reader can read and what it
 * is told. Qt hands each accessibility event to Record, which copies it through Capture into the
 * fixture's list; a test clears that list, acts, and then looks at what arrived. The view and the
 * buffer count in UTF-8 bytes, the accessibility interfaces in UTF-16 units, and many of the
 * checks are about agreement between the two. The last test checks that conversion alone, without
 * a view, under random edits.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <random>
#include <string>
#include <vector>

#ifdef QUILLMERE_QT_PRIVATE_ACCESSIBILITY
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#endif

#include "QtDocumentText.h"
#include "QtEditModel.h"
#include "QtTextOffsets.h"
#include "QtTextView.h"
#include "TextBuffer.h"

using namespace orvane;

namespace {

// What a screen reader was told, captured: offscreen there is no bus.
struct TTold {
  QAccessible::Event Type;
  // In UTF-16 units, or -1 when Record takes no position from this type of event.
  int Position;
  QString Removed, Inserted;
};
// Qt's update handler is a plain function without state of its own, so this is how it reaches the
// list of the running test. While it is null, events are ignored.
std::vector<TTold>* Capture = nullptr;

void Record(QAccessibleEvent* Event) {
  if (!Capture) return;
  TTold Told{Event->type(), -1, {}, {}};
  switch (Event->type()) {
    case QAccessible::TextInserted: {
      // The cast is valid only because the type was checked first. The texts are copied out, since
      // the event belongs to its sender.
      auto* E = static_cast<QAccessibleTextInsertEvent*>(Event);
      Told.Position = E->changePosition();
      Told.Inserted = E->textInserted();
      break;
    }
    case QAccessible::TextRemoved: {
      auto* E = static_cast<QAccessibleTextRemoveEvent*>(Event);
      Told.Position = E->changePosition();
      Told.Removed = E->textRemoved();
      break;
    }
    case QAccessible::TextUpdated: {
      auto* E = static_cast<QAccessibleTextUpdateEvent*>(Event);
      Told.Position = E->changePosition();
      Told.Removed = E->textRemoved();
      Told.Inserted = E->textInserted();
      break;
    }
    case QAccessible::TextCaretMoved:
      Told.Position = static_cast<QAccessibleTextCursorEvent*>(Event)->cursorPosition();
      break;
    // Other events are kept too, by type alone, so they count in the size of the list and can be
    // its first or last entry.
    default: break;
  }
  Capture->push_back(Told);
}

class TAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler and Capture are in place before the view is shown, so events from showing and
    // focusing it are recorded as well. Tests clear the list before the action they check.
    QAccessible::installUpdateHandler(Record);
    SetAccessibilityActive(true);
    Capture = &Told;
    View.resize(500, 300);
    View.SetBuffer(&Buffer);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    View.setFocus();
    // Qt keeps the interface in its own cache and owns it, so nothing here deletes it.
    Interface = QAccessible::queryAccessibleInterface(&View);
    ASSERT_NE(Interface, nullptr);
    Text = Interface->textInterface();
    Editable = Interface->editableTextInterface();
    ASSERT_NE(Text, nullptr);
    ASSERT_NE(Editable, nullptr);
  }
  void TearDown() override {
    SetAccessibilityActive(false);
    // Members are destroyed in reverse order, so Told goes before the view. An event sent while
    // the view is destroyed would otherwise be written to a vector that no longer exists.
    Capture = nullptr;
    QAccessible::installUpdateHandler(nullptr);
  }
  // As a screen reader's arrival would; false without Qt's private headers.
  static bool SetAccessibilityActive(bool Value) {
#ifdef QUILLMERE_QT_PRIVATE_ACCESSIBILITY
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(Value);
    return true;
#else
    (void)Value;
    return false;
#endif
  }
  // This asks Qt whether accessibility is really on, whatever SetUp tried. When it isn't, checks
  // of events are skipped, but reading through the interface is still tested.
  bool Listening() const { return QAccessible::isActive(); }
  void Load(std::string Value) {
    // Assign goes past the view, which has to be told that its text was replaced.
    Buffer.Assign(std::move(Value));
    View.BufferReset();
  }
  std::vector<QAccessible::Event> Types() const {
    std::vector<QAccessible::Event> Result;
    for (const TTold& T : Told) Result.push_back(T.Type);
    return Result;
  }

  TTextBuffer Buffer;  // before the view, which must go first
  TQtTextView View;
  QAccessibleInterface* Interface = nullptr;
  QAccessibleTextInterface* Text = nullptr;
  QAccessibleEditableTextInterface* Editable = nullptr;
  std::vector<TTold> Told;
};

TEST_F(TAccessibilityTest, AReaderReadsTheTextByCharacterWordAndLine) {
  EXPECT_EQ(Interface->role(), QAccessible::EditableText);
  EXPECT_TRUE(Interface->state().editable);
  EXPECT_TRUE(Interface->state().multiLine);
  Told.clear();
  Load("h\u00E9llo w\u00F6rld\nsecond \U0001F600 line");
  // The load: one event, no copy of the text.
  if (Listening()) {
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].Type, QAccessible::TextUpdated);
    EXPECT_TRUE(Told[0].Inserted.isEmpty());
  }

  const QString Expected = QStringLiteral("h\u00E9llo w\u00F6rld\nsecond \U0001F600 line");
  // The text is 26 UTF-16 units: the line break is at 11, the second line starts at 12, and the
  // emoji takes 19 and 20.
  EXPECT_EQ(Text->characterCount(), Expected.size());
  EXPECT_EQ(Text->text(0, Text->characterCount()), Expected);
  int Start = 0, End = 0;
  EXPECT_EQ(Text->textAtOffset(8, QAccessible::WordBoundary, &Start, &End), QStringLiteral("w\u00F6rld"));
  EXPECT_EQ(std::make_pair(Start, End), std::make_pair(6, 11));
  EXPECT_EQ(Text->textAtOffset(14, QAccessible::LineBoundary, &Start, &End), QStringLiteral("second \U0001F600 line"));
  EXPECT_EQ(std::make_pair(Start, End), std::make_pair(12, static_cast<int>(Expected.size())));
  EXPECT_EQ(Text->textBeforeOffset(14, QAccessible::LineBoundary, &Start, &End),
            QStringLiteral("h\u00E9llo w\u00F6rld\n"));
  // Offset 20 is the second half of the emoji's surrogate pair; the answer is the whole character,
  // 19 to 21.
  EXPECT_EQ(Text->textAtOffset(20, QAccessible::CharBoundary, &Start, &End), QStringLiteral("\U0001F600"));
  EXPECT_EQ(std::make_pair(Start, End), std::make_pair(19, 21));
  // The line break counts as a piece of its own after the word.
  EXPECT_EQ(Text->textAfterOffset(6, QAccessible::WordBoundary, &Start, &End), QStringLiteral("\n"));

  // The caret and the selection, both ways.
  View.SetCaretPosition(Buffer.Text().find("second"));
  EXPECT_EQ(Text->cursorPosition(), 12);
  Text->setSelection(0, 1, 5);
  EXPECT_EQ(View.SelectedText(), "\u00E9llo");
  Text->selection(0, &Start, &End);
  EXPECT_EQ(std::make_pair(Start, End), std::make_pair(1, 5));
  Text->setCursorPosition(21);
  EXPECT_EQ(View.CaretPosition(), Buffer.Text().find(" line"));

  // Where characters show, and what is under a point.
  const QRect Rect = Text->characterRect(8);
  ASSERT_FALSE(Rect.isEmpty());
  // The point is a quarter of the width left of the middle, well inside the character's left half.
  EXPECT_EQ(Text->offsetAtPoint(Rect.center() - QPoint(Rect.width() / 4, 0)), 8);
  EXPECT_LT(Text->characterRect(7).x(), Rect.x());
}

TEST_F(TAccessibilityTest, EditsAreToldWithTheirOffsetsAndAReaderCanEdit) {
  if (!Listening()) GTEST_SKIP() << "no way to turn the platform's accessibility on";
  Load("\U0001F600 ab");
  // The end is byte 7 but offset 5, since the emoji takes four bytes and two units. The typed "c"
  // is therefore told at 5 and leaves the caret at 6.
  View.SetCaretPosition(Buffer.Size());
  Told.clear();
  QTest::keyClicks(&View, "c");
  ASSERT_FALSE(Told.empty());
  EXPECT_EQ(Told[0].Type, QAccessible::TextInserted);
  EXPECT_EQ(Told[0].Position, 5);
  EXPECT_EQ(Told[0].Inserted, QStringLiteral("c"));
  EXPECT_EQ(Told.back().Type, QAccessible::TextCaretMoved);
  EXPECT_EQ(Told.back().Position, 6);

  QTest::keyClick(&View, Qt::Key_Home);
  Told.clear();
  QTest::keyClick(&View, Qt::Key_Delete);
  ASSERT_FALSE(Told.empty());
  EXPECT_EQ(Told[0].Type, QAccessible::TextRemoved);
  EXPECT_EQ(Told[0].Position, 0);
  // One Delete takes both halves of the surrogate pair.
  EXPECT_EQ(Told[0].Removed, QStringLiteral("\U0001F600"));

  // The text is now " abc". The three calls make it " Xabc", then "éXabc", then "éXac"; each takes
  // offsets in the text as the one before left it.
  Editable->insertText(1, QStringLiteral("X"));
  Editable->replaceText(0, 1, QStringLiteral("\u00E9"));
  Editable->deleteText(3, 4);
  EXPECT_EQ(Buffer.Text(), "\u00E9Xac");
  EXPECT_EQ(Text->characterCount(), 4);
  // One undo takes back only the last of the three edits.
  View.Undo();
  EXPECT_EQ(Buffer.Text(), "\u00E9Xabc");
}

// A reader gets every character, a NUL as its picture, and an edit is told
// with the text a read of the same place gives, invalid bytes included.
TEST_F(TAccessibilityTest, EveryCharacterReachesAReaderAndEditsAreToldAsTheTextReads) {
  EXPECT_EQ(Interface->text(QAccessible::Name), QStringLiteral("Document"));
  // The length is given because the text holds a NUL. Its 13 bytes read as 13 characters: the NUL
  // and the three invalid bytes give one each.
  Load(std::string("ab\0cd\n\xFF\xFE\xC3 end", 13));
  const QString All = Text->text(0, Text->characterCount());
  EXPECT_EQ(All, QStringLiteral("ab\u2400cd\n\uFFFD\uFFFD\uFFFD end"));
  EXPECT_EQ(All.size(), Text->characterCount());
  int Start = 0, End = 0;
  EXPECT_EQ(Text->textAtOffset(0, QAccessible::LineBoundary, &Start, &End), QStringLiteral("ab\u2400cd\n"));
  if (!Listening()) GTEST_SKIP() << "no way to turn the platform's accessibility on";
  const struct {
    const char* Name;
    std::string Inserted;
    size_t From, To;  // what the insertion replaces
  } Cases[] = {
      {"invalid bytes", "\xFF\xC3(\xE2\x82", 2, 2},
      {"a NUL and a truncated sequence", std::string("\0x\xF0\x9F", 4), 0, 0},
      {"invalid bytes in place of valid ones", "\x80\x80", 0, 3},
      {"valid text over invalid bytes", "\xC3\xA9\xF0\x9F\x98\x80", 6, 9},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from the same text, so the byte ranges in the table don't depend on earlier
    // rows.
    Load(std::string("ab\0cd\n\xFF\xFE\xC3 end", 13));
    const int Before = Text->characterCount();
    // Read before the edit, while the text to be replaced is still there. The table's byte
    // positions are turned into offsets first.
    const QString Gone =
        Text->text(static_cast<int>(View.Offsets().OffsetOf(C.From)), static_cast<int>(View.Offsets().OffsetOf(C.To)));
    Told.clear();
    View.ReplaceRange(C.From, C.To, C.Inserted);
    ASSERT_FALSE(Told.empty());
    const TTold& Edit = Told[0];
    EXPECT_EQ(Edit.Removed, Gone);
    // For the last case the count stays at 13: three characters go, and é and the emoji bring one
    // unit and two.
    EXPECT_EQ(Text->characterCount(), Before - Gone.size() + Edit.Inserted.size());
    EXPECT_EQ(Text->text(Edit.Position, Edit.Position + static_cast<int>(Edit.Inserted.size())), Edit.Inserted);
  }
}

// Offsets follow every edit, never recounted from the start, and agree with
// a count made afresh.
TEST(TTextOffsetsTest, OffsetsFollowEditsAnywhereInALargeText) {
  TTextBuffer Buffer;
  std::string Text;
  const char* Pieces[] = {"a", "\u00E9", "\u4E2D", "\U0001F600", "\n", "word "};
  // The seed is fixed, so a failure can be repeated with the same text and edits.
  std::mt19937 Random(7);
  while (Text.size() < 600'000) Text += Pieces[Random() % 6];
  Buffer.Assign(std::string(Text));
  TQtEditModel Model;
  Model.SetBuffer(&Buffer);
  TQtTextOffsets Offsets;
  Offsets.Reset(&Buffer);
  // After the one Reset, the offsets learn of edits only through this callback, so it has to be
  // set before the first edit.
  Model.OnTextChanged = [&](size_t Pos, std::string_view Removed, size_t Inserted) {
    Offsets.Changed(Pos, Removed, Inserted);
  };
  EXPECT_EQ(Offsets.Length(), Utf16Length(Text));
  for (int i = 0; i < 200; ++i) {
    Model.SetCaret(Random() % (Buffer.Size() + 1));
    // Every third round selects two clusters, so that the insertion replaces text instead of only
    // adding it. The insertion may itself be empty.
    if (i % 3 == 0) Model.SetCaret(Model.NextGrapheme(Model.NextGrapheme(Model.Caret())), true);
    std::string Insert;
    for (unsigned n = Random() % 4; n > 0; --n) Insert += Pieces[Random() % 6];
    if (i == 100) Insert = std::string(300'000, 'z');  // marks inside a long insertion
    Model.InsertText(Insert);
  }
  const std::string Now = Buffer.Text();
  ASSERT_EQ(Offsets.Length(), Utf16Length(Now));
  for (size_t Pos = 0; Pos < Now.size(); Pos += 9973) {
    while (Pos < Now.size() && (static_cast<unsigned char>(Now[Pos]) & 0xC0) == 0x80) ++Pos;
    // The reference counts from the start for each position, so only about every 9973rd byte is
    // checked. Pos has been moved past continuation bytes, because only at the start of a
    // character do the two conversions undo each other.
    const size_t Offset = Utf16Length(std::string_view(Now).substr(0, Pos));
    EXPECT_EQ(Offsets.OffsetOf(Pos), Offset) << Pos;
    EXPECT_EQ(Offsets.PosOf(Offset), Pos) << Offset;
  }
}

}  // namespace
