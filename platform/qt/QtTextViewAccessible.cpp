/*
 * Answers Qt's accessibility queries about a text view by translating between character offsets,
 * which Qt counts as int, and the byte positions the view works in. PosOf converts what comes in,
 * the view with its model and buffer does the work, and OffsetOf converts what goes back. The
 * queries by boundary share RangeAt, which finds a stretch in bytes, and Answer, which reports it.
 * Nothing is cached here, so each answer reflects the view at the time of the call, and edits go
 * through the view's ReplaceRange.
 */
#include "QtTextViewAccessible.h"

#include <QScrollBar>

#include <algorithm>

#include "QtDocumentText.h"
#include "QtEditModel.h"
#include "QtTextView.h"
#include "TextBuffer.h"

namespace orvane {

namespace {

QAccessibleInterface* CreateForTextView(const QString&, QObject* Object) {
  // The view has no meta-object of its own: it is known by its type.
  if (auto* View = dynamic_cast<TQtTextView*>(Object)) return new TQtTextViewAccessible(View);
  // Null makes Qt go on to its other factories, so objects of other types keep the interfaces they
  // had.
  return nullptr;
}

}  // namespace

void InstallTextViewAccessibility() {
  // The initializer of a static local runs once, so further calls do not install the factory
  // again. The comma gives the void call a value to store.
  static const bool Installed = (QAccessible::installFactory(CreateForTextView), true);
  (void)Installed;
}

TQtTextViewAccessible::TQtTextViewAccessible(TQtTextView* View) : QAccessibleWidget(View, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but a TQtTextView.
TQtTextView* TQtTextViewAccessible::View() const { return static_cast<TQtTextView*>(widget()); }

void* TQtTextViewAccessible::interface_cast(QAccessible::InterfaceType Type) {
  // The caller gets a void pointer and treats it as the interface it asked for. Each base has its
  // own address inside this object, so the cast to that exact base must come before the conversion
  // to void.
  if (Type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (Type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(Type);
}

QAccessible::State TQtTextViewAccessible::state() const {
  QAccessible::State State = QAccessibleWidget::state();
  State.editable = true;
  State.multiLine = true;
  State.selectableText = true;
  State.focusable = true;
  return State;
}

QString TQtTextViewAccessible::text(QAccessible::Text Type) const {
  // The value is the document, which a reader takes through the text
  // interface a part at a time.
  if (Type == QAccessible::Value) return {};
  return QAccessibleWidget::text(Type);
}

size_t TQtTextViewAccessible::PosOf(int Offset) const {
  // Negative offsets count as 0; cast directly, -1 would become the largest size_t.
  return View()->Offsets().PosOf(static_cast<size_t>(std::max(0, Offset)));
}

int TQtTextViewAccessible::OffsetOf(size_t Pos) const { return static_cast<int>(View()->Offsets().OffsetOf(Pos)); }

// Selection and caret -------------------------------------------------------------

int TQtTextViewAccessible::selectionCount() const { return View()->Model().HasSelection() ? 1 : 0; }

void TQtTextViewAccessible::selection(int SelectionIndex, int* StartOffset, int* EndOffset) const {
  *StartOffset = *EndOffset = 0;
  // There is one selection at most, with index 0. For anything else both offsets stay 0.
  if (SelectionIndex != 0 || !View()->Model().HasSelection()) return;
  *StartOffset = OffsetOf(View()->SelectionStart());
  *EndOffset = OffsetOf(View()->SelectionEnd());
}

// The view holds a single selection, so adding one replaces it.
void TQtTextViewAccessible::addSelection(int StartOffset, int EndOffset) { setSelection(0, StartOffset, EndOffset); }

void TQtTextViewAccessible::removeSelection(int SelectionIndex) {
  // Sets the caret where it already is; as KeepAnchor defaults to false, the anchor is not kept
  // and the selection goes.
  if (SelectionIndex == 0) View()->SetCaretPosition(View()->CaretPosition());
}

void TQtTextViewAccessible::setSelection(int SelectionIndex, int StartOffset, int EndOffset) {
  // The start becomes the anchor and the end the caret, and they are not put in order here.
  if (SelectionIndex == 0) View()->SelectRange(PosOf(StartOffset), PosOf(EndOffset));
}

int TQtTextViewAccessible::cursorPosition() const { return OffsetOf(View()->CaretPosition()); }

void TQtTextViewAccessible::setCursorPosition(int Position) { View()->SetCaretPosition(PosOf(Position)); }

// Text --------------------------------------------------------------------------------

int TQtTextViewAccessible::characterCount() const { return static_cast<int>(View()->Offsets().Length()); }

QString TQtTextViewAccessible::text(int StartOffset, int EndOffset) const {
  const TTextBuffer* Buffer = View()->Buffer();
  if (!Buffer) return {};
  // An end before the start gives an empty range. Without the max, To - From would wrap round to a
  // huge length.
  const size_t From = PosOf(StartOffset), To = std::max(From, PosOf(EndOffset));
  return DocumentToReaderText(Buffer->Substr(From, To - From));
}

// Needs a buffer, which the callers check for. The range is half open.
std::pair<size_t, size_t> TQtTextViewAccessible::RangeAt(size_t Pos, QAccessible::TextBoundaryType Boundary) const {
  const TTextBuffer& Buffer = *View()->Buffer();
  const TQtEditModel& Model = View()->Model();
  switch (Boundary) {
    case QAccessible::CharBoundary: {
      // A position inside a cluster goes back to its start: for an e followed by a two-byte
      // combining accent at byte 1, Pos 1 gives {0, 3}.
      const size_t Start = Model.IsGraphemeBoundary(Pos) ? Pos : Model.PreviousGrapheme(Pos);
      return {Start, Model.NextGrapheme(Start)};
    }
    case QAccessible::WordBoundary:
      // A line break is a stretch of its own.
      if (Pos == Buffer.LineEnd(Buffer.LineOf(Pos)) && Pos < Buffer.Size()) return {Pos, Pos + 1};
      // The end of the text also comes here, since no break follows it.
      return Model.WordAt(Pos);
    case QAccessible::NoBoundary: return {0, Buffer.Size()};
    default: {
      // A sentence, a line, a paragraph: the line with its break.
      const size_t Line = Buffer.LineOf(Pos);
      return {Buffer.LineStart(Line), std::min(Buffer.Size(), Buffer.LineEnd(Line) + 1)};
    }
  }
}

QString TQtTextViewAccessible::Answer(std::pair<size_t, size_t> Range, int* StartOffset, int* EndOffset) const {
  *StartOffset = OffsetOf(Range.first);
  *EndOffset = OffsetOf(Range.second);
  return DocumentToReaderText(View()->Buffer()->Substr(Range.first, Range.second - Range.first));
}

QString TQtTextViewAccessible::textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                            int* EndOffset) const {
  *StartOffset = *EndOffset = -1;
  // An offset equal to the count is accepted, as the caret can stand after the last character. A
  // refused call leaves both offsets at -1.
  if (!View()->Buffer() || Offset < 0 || Offset > characterCount()) return {};
  return Answer(RangeAt(PosOf(Offset), Boundary), StartOffset, EndOffset);
}

QString TQtTextViewAccessible::textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                                int* EndOffset) const {
  *StartOffset = *EndOffset = -1;
  if (!View()->Buffer() || Offset < 0 || Offset > characterCount()) return {};
  const size_t Start = RangeAt(PosOf(Offset), Boundary).first;
  if (Start == 0) return {};
  // One code point before Start lies in the preceding stretch. By line in "ab\ncd", offset 4 has
  // Start 3, and position 2 then gives {0, 3}.
  return Answer(RangeAt(View()->Model().PreviousCodePoint(Start), Boundary), StartOffset, EndOffset);
}

QString TQtTextViewAccessible::textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                                               int* EndOffset) const {
  *StartOffset = *EndOffset = -1;
  if (!View()->Buffer() || Offset < 0 || Offset > characterCount()) return {};
  const size_t End = RangeAt(PosOf(Offset), Boundary).second;
  // End is where the next stretch begins, unless the text stops there. So after "ab\n" no empty
  // last line is reported.
  if (End >= View()->Buffer()->Size()) return {};
  return Answer(RangeAt(End, Boundary), StartOffset, EndOffset);
}

QString TQtTextViewAccessible::attributes(int Offset, int* StartOffset, int* EndOffset) const {
  // Plain text: one run without attributes.
  (void)Offset;
  *StartOffset = 0;
  *EndOffset = characterCount();
  return {};
}

// Geometry ------------------------------------------------------------------------------

QRect TQtTextViewAccessible::characterRect(int Offset) const {
  const QRect Rect = View()->CharacterRect(PosOf(Offset));
  if (Rect.isEmpty()) return {};
  // The view measures from its viewport's corner, while Qt's accessibility expects screen
  // coordinates.
  return Rect.translated(View()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TQtTextViewAccessible::offsetAtPoint(const QPoint& Point) const {
  const QPoint OnViewport = View()->viewport()->mapFromGlobal(Point);
  // Points outside the viewport, such as those over a scroll bar, match no character.
  if (!View()->viewport()->rect().contains(OnViewport)) return -1;
  return OffsetOf(View()->PositionAt(OnViewport));
}

void TQtTextViewAccessible::scrollToSubstring(int StartIndex, int EndIndex) {
  (void)EndIndex;
  // Works by moving the caret, so the caret position and the selection change too.
  View()->SetCaretPosition(PosOf(StartIndex));
}

// Editing -------------------------------------------------------------------------------

void TQtTextViewAccessible::deleteText(int StartOffset, int EndOffset) { replaceText(StartOffset, EndOffset, {}); }

// Equal offsets make an empty range, so nothing is replaced.
void TQtTextViewAccessible::insertText(int Offset, const QString& Text) { replaceText(Offset, Offset, Text); }

void TQtTextViewAccessible::replaceText(int StartOffset, int EndOffset, const QString& Text) {
  const size_t From = PosOf(StartOffset), To = std::max(From, PosOf(EndOffset));
  QString Value = Text;
  // The pairs must go first: if lone returns were replaced before them, "a\r\nb" would end up with
  // two line breaks.
  Value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  View()->ReplaceRange(From, To, Value.toStdString());
}

}  // namespace orvane
