/*
 * Shows and edits a text buffer in a scrolling widget, laying out only the pieces it needs near
 * the screen. Key, mouse and input-method handlers act on FModel; edits then finish in EditDone
 * and caret moves in MoveCaret, which both scroll the caret into view, repaint and notify. The
 * model's text callback runs TextChanged, which brings the layouts, line count and offsets in step
 * before anything is measured again. FTop, the first row shown, is the real scroll position: the
 * vertical bar's value is computed from it, and is turned back into a row only when the bar itself
 * was moved. Painting records the last row shown and the widest line, which the settling timer and
 * the horizontal bar rely on.
 */
#include "QtTextView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <climits>
#include <cmath>
#include <functional>

#include "QtClipboard.h"
#include "QtDocumentText.h"
#include "QtPeers.h"
#include "QtTextViewAccessible.h"
#include "TextBuffer.h"

namespace orvane {

namespace {

// As Qt's own editor: its document's margin, its caret's width.
constexpr int Margin = 4;
constexpr int CaretWidth = 1;
// What an input method sees on either side of the caret, in UTF-16 units.
constexpr qsizetype SurroundingHalf = 500;

// Negative values become 0 and huge ones INT_MAX, where a plain cast would be undefined: 3 lines
// in a view of 40 rows give a scroll range of 0, not -37.
int ClampToInt(qreal Value) { return static_cast<int>(std::clamp<qreal>(Value, 0, INT_MAX)); }

// The control characters below the blank, and those from 0x7F to 0x9F; a key pressed with Ctrl may
// carry one as its text, which must not be typed.
bool IsControl(char16_t C) { return C < 0x20 || (C >= 0x7F && C < 0xA0); }

bool IsPrintable(const QString& Text) {
  if (Text.isEmpty()) return false;
  for (QChar C : Text)
    if (IsControl(C.unicode())) return false;
  return true;
}

}  // namespace

TQtTextView::TQtTextView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // Drops reach the window's filter through the viewport; a drop of text is
  // ignored here.
  viewport()->setAcceptDrops(true);
  FModel.OnTextChanged = [this](size_t Pos, std::string_view Removed, size_t Inserted) {
    TextChanged(Pos, Removed, Inserted);
  };
  FLayouts.SetFont(font());
  FLayouts.SetWrapWidth(std::max(1, viewport()->width() - 2 * Margin));
  FLayouts.SetAlignWidth(viewport()->width() - 2 * Margin - CaretWidth);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int Action) { ScrollBarAction(Action); });
  InstallTextViewAccessibility();
  // What a screen reader calls the text area; a window may name it better.
  setAccessibleName(tr("Document"));
}

TQtTextView::~TQtTextView() = default;

void TQtTextView::SetBuffer(TTextBuffer* Value) {
  FModel.SetBuffer(Value);
  BufferReset();
}

// Positions from the old text mean nothing in the new one, so the drag, the composition, the
// layouts and the offsets all go before anything is measured. The line count and FTop must be set
// before UpdateScrollBars, which works from both.
void TQtTextView::BufferReset() {
  FModel.Reset();
  FDragging = false;
  FAutoScroll.stop();
  FLayouts.SetPreedit(0, {}, {});
  FLayouts.Clear();
  FOffsets.Reset(Buffer());
  // Without a buffer the view still counts one line, so code that takes the last line as the count
  // less one doesn't wrap below zero.
  FRows.SetLineCount(Buffer() ? Buffer()->LineCount() : 1);
  FTop = {};
  // A negative goal means none: the next vertical move takes the caret's own x.
  FGoalX = -1;
  FWidest = 0;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateCaretRect();
  viewport()->update();
  if (OnCaretMoved) OnCaretMoved();
  if (QAccessible::isActive()) {
    // One event for the whole new text, which a reader asks for as it needs.
    QAccessibleTextUpdateEvent Event(this, 0, QString(), QString());
    QAccessible::updateAccessibility(&Event);
  }
}

std::string TQtTextView::Text() const { return Buffer() ? Buffer()->Text() : std::string(); }

void TQtTextView::SetCaretPosition(size_t Pos, bool KeepAnchor) { MoveCaret(Pos, KeepAnchor); }

void TQtTextView::SelectAll() {
  if (!Buffer()) return;
  FModel.SelectAll();
  // The model has set both ends already; moving the caret to where it is, with the anchor kept,
  // only adds the scrolling, the repaint and the notifications. SelectRange and the mouse handlers
  // do the same.
  MoveCaret(FModel.Caret(), true);
}

void TQtTextView::SetWrapLines(bool Value) {
  if (FWrap == Value) return;
  FWrap = Value;
  // Piece and row numbers mean different things in the two modes, as a line that doesn't wrap has
  // a single row, so only the line is carried over. The view may therefore jump to that line's
  // start.
  FTop = {FTop.Line, 0, 0};
  FLayouts.SetWrapWidth(FWrap ? std::max(1, viewport()->width() - 2 * Margin) : 0);
  FWidest = 0;
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  EnsureCaretVisible();
  viewport()->update();
  if (OnViewChanged) OnViewChanged();
}

void TQtTextView::SetOverwrite(bool Value) {
  if (FOverwrite == Value) return;
  FOverwrite = Value;
  UpdateCaretRect();
  viewport()->update();
  if (OnViewChanged) OnViewChanged();
}

void TQtTextView::SetZoom(int Steps) {
  Steps = std::clamp(Steps, MinZoom, MaxZoom);
  if (Steps == FZoom) return;
  FZoom = Steps;
  // Back at 0 the view follows its window's font again.
  setFont(QFont());
  if (FZoom != 0) {
    // The font is the inherited one again here, so the factor applies to the unzoomed size and
    // rounding doesn't pile up: 10 points at two steps become 10 × 1.21 = 12.1.
    QFont Zoomed = font();
    // Steps of a tenth, as other editors zoom, never below a readable 4.
    const double Factor = std::pow(1.1, FZoom);
    // A font given in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (Zoomed.pointSizeF() > 0)
      Zoomed.setPointSizeF(std::max(4.0, Zoomed.pointSizeF() * Factor));
    else
      Zoomed.setPixelSize(std::max(4, static_cast<int>(std::lround(Zoomed.pixelSize() * Factor))));
    setFont(Zoomed);
  }
  // A setFont that changes the font sends FontChange at once, so changeEvent has already given the
  // layouts the new font and the caret is measured with it.
  EnsureCaretVisible();
  if (OnViewChanged) OnViewChanged();
}

// The text of keys comes through here, a tab's too, and replaces what follows the caret in
// overwrite mode. Paste and Return go to an insertion directly, so they push the text along in
// either mode.
void TQtTextView::Type(std::string_view Value) {
  EditDone(FOverwrite ? FModel.Overtype(Value) : FModel.InsertText(Value, TQtEditKind::Typing));
}

// Editing ---------------------------------------------------------------------

void TQtTextView::InsertText(std::string_view Value) { EditDone(FModel.InsertText(Value)); }

void TQtTextView::Undo() { EditDone(FModel.Undo()); }

void TQtTextView::Redo() { EditDone(FModel.Redo()); }

void TQtTextView::DeleteSelection() { EditDone(FModel.DeleteSelection()); }

void TQtTextView::Cut() {
  if (!FModel.HasSelection()) return;
  Copy();
  DeleteSelection();
}

void TQtTextView::Copy() const {
  if (FModel.HasSelection()) TQtClipboard::Copy(SelectedText());
}

// A copy of this program's own is inserted where it is kept: a large paste
// then costs the document's growth and its undo step, nothing more.
void TQtTextView::Paste() {
  if (const std::string* Ours = TQtClipboard::OurCopy()) {
    if (!Ours->empty()) InsertText(*Ours);
    return;
  }
  const std::string Value = TQtClipboard::Text(QClipboard::Clipboard);
  if (!Value.empty()) InsertText(Value);
}

// Only what changed is laid out again: a line, or everything near the
// screen once lines come or go.
void TQtTextView::TextChanged(size_t Pos, std::string_view Removed, size_t Inserted) {
  // The buffer holds the new text by now: Pos + Inserted is the end of what came, and Removed is
  // the way left to learn what went.
  const size_t Lines = Buffer()->LineCount(), Line = Buffer()->LineOf(Pos);
  // Breaks replaced by as many others change lines without adding any.
  if (Lines != FRows.LineCount() || Buffer()->LineOf(Pos + Inserted) != Line) {
    FRows.SetLineCount(Lines);
    FLayouts.Clear();
  } else {
    FLayouts.Invalidate(Line, Pos, Removed.size(), Inserted);
  }
  if (FTop.Line >= Lines) FTop = {Lines - 1, 0, 0};
  if (FTop.Piece >= FLayouts.PieceCount(FTop.Line)) FTop = {FTop.Line, 0, 0};
  FOffsets.Changed(Pos, Removed, Inserted);
  // The lowest position touched is gathered over all the changes of one edit, as an undo may make
  // several; it holds until EditDone has called OnEdited.
  FEditedFrom = std::min(FEditedFrom, Pos);
  // Without a screen reader the changed text isn't converted at all, which matters for a large
  // paste. The offsets above are kept up either way, or a reader that starts later would get wrong
  // ones.
  if (!QAccessible::isActive()) return;
  const auto Offset = static_cast<int>(FOffsets.OffsetOf(Pos));
  const QString Gone = DocumentToReaderText(Removed), Came = DocumentToReaderText(Buffer()->Substr(Pos, Inserted));
  if (Gone.isEmpty()) {
    QAccessibleTextInsertEvent Event(this, Offset, Came);
    QAccessible::updateAccessibility(&Event);
  } else if (Came.isEmpty()) {
    QAccessibleTextRemoveEvent Event(this, Offset, Gone);
    QAccessible::updateAccessibility(&Event);
  } else {
    QAccessibleTextUpdateEvent Event(this, Offset, Gone, Came);
    QAccessible::updateAccessibility(&Event);
  }
}

// Its callers have brought FCaretRect up to date first, through EnsureCaretVisible; an input
// method told of the change may ask for that rectangle right away.
void TQtTextView::NotifyCaret() {
  if (OnCaretMoved) OnCaretMoved();
  // The input method's candidate window follows the caret.
  if (hasFocus())
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition |
                                           Qt::ImAnchorPosition);
  if (!QAccessible::isActive() || !Buffer()) return;
  QAccessibleTextCursorEvent Caret(this, static_cast<int>(FOffsets.OffsetOf(FModel.Caret())));
  QAccessible::updateAccessibility(&Caret);
  if (FModel.HasSelection()) {
    QAccessibleTextSelectionEvent Selection(this, static_cast<int>(FOffsets.OffsetOf(SelectionStart())),
                                            static_cast<int>(FOffsets.OffsetOf(SelectionEnd())));
    QAccessible::updateAccessibility(&Selection);
  }
}

QRect TQtTextView::CharacterRect(size_t Pos) {
  if (!Buffer()) return {};
  const TQtSpot Spot = FRows.SpotOf(Pos);
  const std::optional<int> Y = RowY(Spot.Row);
  if (!Y) return {};
  const TQtSpot Next = FRows.SpotOf(FModel.NextGrapheme(Pos));
  // When the next position shows on another row there is no second x to measure against, so half
  // the line height serves as the width: 10 for rows of 20. In right-to-left text the next x is
  // the smaller one, which is why the left edge takes the minimum.
  const qreal Width = Next.Row == Spot.Row ? std::abs(Next.X - Spot.X) : FLayouts.LineHeight() / 2;
  return QRectF(TextLeft() + std::min(Spot.X, Next.Row == Spot.Row ? Next.X : Spot.X), *Y, Width, FLayouts.LineHeight())
      .toAlignedRect();
}

void TQtTextView::SelectRange(size_t Anchor, size_t Caret) {
  if (!Buffer()) return;
  FModel.Select(Anchor, Caret);
  MoveCaret(FModel.Caret(), true);
}

void TQtTextView::ReplaceRange(size_t From, size_t To, std::string_view Value) {
  if (!Buffer()) return;
  FModel.Select(From, To);
  EditDone(FModel.InsertText(Value));
}

void TQtTextView::EditDone(bool Changed) {
  FGoalX = -1;
  // The bars go first, since a scroll bar clamps its value to its range: after a line is added at
  // the end, the range must reach it before EnsureCaretVisible sets the value.
  if (Changed) UpdateScrollBars();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  NotifyCaret();
  // The handler runs last, when view and caret agree with the text, and while FEditedFrom still
  // tells where the edit began.
  if (Changed && OnEdited) OnEdited();
  FEditedFrom = SIZE_MAX;
}

void TQtTextView::MoveCaret(size_t Pos, bool KeepAnchor, bool KeepGoal) {
  if (!Buffer()) return;
  FModel.SetCaret(Pos, KeepAnchor);
  // Any move but one by rows forgets the goal; MoveByRows passes KeepGoal so that a run of Up or
  // Down holds its column.
  if (!KeepGoal) FGoalX = -1;
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  NotifyCaret();
}

// Rows ----------------------------------------------------------------------------

size_t TQtTextView::PosAt(QPoint Point) {
  TQtRow Row = FTop;
  // Rounding down rather than towards zero makes a point just above the text count as the row
  // before: with rows 20 high, y = 50 is two rows below the top and y = 2 is one above it. A drag
  // past an edge thus reaches rows off screen, and StepRow stops it at the text's ends.
  const auto Steps = static_cast<int>(std::floor((Point.y() - Margin) / FLayouts.LineHeight()));
  for (int i = 0; i < std::abs(Steps); ++i)
    if (!FRows.StepRow(Row, Steps > 0 ? 1 : -1)) break;
  return FRows.PosAt(Row, Point.x() - TextLeft());
}

std::optional<int> TQtTextView::RowY(const TQtRow& Row) {
  // Only rows at or after FTop can be on screen, and the walk below goes downwards; without this
  // test it would run its full length for a row above.
  if (Row < FTop) return std::nullopt;
  TQtRow At = FTop;
  // Looks beyond the rows that fit so that a row cut off at the bottom is found too. The answer
  // may lie below the viewport: at a height of 100 with rows of 20 the last one tried is at 104,
  // so EnsureCaretVisible compares with the height itself.
  const int Rows = VisibleRows() + 1;
  for (int i = 0; i <= Rows; ++i) {
    if (At == Row) return static_cast<int>(Margin + i * FLayouts.LineHeight());
    if (!FRows.StepRow(At, 1)) break;
  }
  return std::nullopt;
}

int TQtTextView::VisibleRows() const {
  // Whole rows only: a height of 100 with rows of 20 gives 96 / 20, so 4. At least one, even in a
  // tiny window, so that paging and page steps still move.
  return std::max(1, static_cast<int>((viewport()->height() - Margin) / FLayouts.LineHeight()));
}

qreal TQtTextView::TextLeft() const { return Margin - (FWrap ? 0 : horizontalScrollBar()->value()); }

// Geometry ----------------------------------------------------------------------

void TQtTextView::UpdateScrollBars() {
  const auto Lines = static_cast<qreal>(FRows.LineCount());
  const int Rows = VisibleRows();
  // Quietly: the view is where it is, and the bar follows it, whatever
  // its new range does to its old value.
  const QSignalBlocker Block(verticalScrollBar());
  if (FWrap && Buffer()) {
    // The range ends where the last row is at the bottom, as in Qt's
    // editor; the handle's share of it is a screenful of rows against the
    // rows the text would make at the font's average width.
    FLastTop = LastTop();
    // After a deletion or in a taller window the old top may lie beyond the last useful one; it is
    // pulled back so that the text's end stays at the bottom.
    if (FLastTop < FTop) FTop = FLastTop;
    const qreal Units = Lines * UnitsPerLine();
    const qreal RowBytes = std::max<qreal>(1, FLayouts.WrapWidth() / QFontMetricsF(font()).averageCharWidth());
    // An estimate, as counting the real rows would lay out the whole text: 200,000 bytes at 100
    // characters a row make 2,000 rows, so with 40 on screen the page step is a fiftieth of all
    // units. There are at least as many rows as lines, however short those are.
    const qreal AllRows = std::max(Lines, static_cast<qreal>(Buffer()->Size()) / RowBytes);
    verticalScrollBar()->setRange(0, ValueOfRow(FLastTop));
    verticalScrollBar()->setPageStep(std::max(1, ClampToInt(Units * Rows / AllRows)));
    verticalScrollBar()->setSingleStep(std::max(1, ClampToInt(Units / AllRows)));
  } else {
    // Counted in lines, as Qt's editor does without wrapping.
    verticalScrollBar()->setRange(0, ClampToInt(Lines - Rows));
    verticalScrollBar()->setPageStep(Rows);
    verticalScrollBar()->setSingleStep(1);
  }
  // Set after the range, which would otherwise clamp it to the old limits.
  verticalScrollBar()->setValue(TopValue());
  // The margins on both sides and the caret are added so that a caret after the last character can
  // still be scrolled into view. When wrapping, the width is 0 and so is the range.
  const qreal Width = FWrap ? 0 : std::ceil(FWidest) + 2 * Margin + CaretWidth;
  horizontalScrollBar()->setRange(0, ClampToInt(Width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(FLayouts.LineHeight())));
}

int TQtTextView::UnitsPerLine() const {
  if (!FWrap) return 1;
  const size_t Lines = std::max<size_t>(1, FRows.LineCount());
  // The units of all lines together must fit the bar's int: 1,000 lines get the full 1,048,576
  // each, a million lines only 2,147. At 1 unit a line the bar can't tell the rows of a line
  // apart.
  return static_cast<int>(std::clamp<size_t>(INT_MAX / Lines, 1, size_t{1} << 20));
}

int TQtTextView::ValueOfRow(const TQtRow& Row) {
  if (!FWrap || !Buffer()) return ClampToInt(static_cast<qreal>(Row.Line));
  const size_t Units = static_cast<size_t>(UnitsPerLine());
  const size_t Start = Buffer()->LineStart(Row.Line), Length = Buffer()->LineEnd(Row.Line) - Start;
  size_t Share = 0;
  if (Units > 1 && Length > 0 && !(Row.Piece == 0 && Row.Row == 0))
    Share = static_cast<size_t>(static_cast<long double>(FRows.RowStart(Row) - Start) * Units / Length);
  return ClampToInt(static_cast<qreal>(Row.Line * Units + std::min(Share, Units - 1)));
}

int TQtTextView::TopValue() { return ValueOfRow(FTop); }

TQtRow TQtTextView::RowOfValue(int Value) {
  const auto Units = static_cast<size_t>(UnitsPerLine());
  // Clamped to the last line, since the bar's value may date from a text with more lines.
  const size_t Line = std::min(static_cast<size_t>(std::max(0, Value)) / Units, FRows.LineCount() - 1);
  const size_t Share = static_cast<size_t>(std::max(0, Value)) % Units;
  if (!FWrap || !Buffer() || Share == 0) return {Line, 0, 0};
  const size_t Start = Buffer()->LineStart(Line), Length = Buffer()->LineEnd(Line) - Start;
  size_t Pos = Start + static_cast<size_t>(static_cast<long double>(Length) * Share / Units);
  // On a code point's first byte, where a row can begin.
  while (Pos > Start && (static_cast<unsigned char>(Buffer()->At(Pos)) & 0xC0) == 0x80) --Pos;
  // Both conversions round down, so the position can land just before the row that gave the value:
  // 11,808 leads back to byte 299 of the 600, in the row before the one at 300. That row's value
  // is smaller, and the step below corrects it.
  TQtRow Row = FRows.SpotOf(Pos).Row;
  // The row a share was taken from maps back to itself.
  if (ValueOfRow(Row) < Value) FRows.StepRow(Row, 1);
  return Row;
}

// Found by walking up from the text's last row: with 4 rows visible it is 3 rows higher, or the
// first row when the text is shorter than that. Needs a buffer, which UpdateScrollBars checks.
TQtRow TQtTextView::LastTop() {
  TQtRow Row = FRows.SpotOf(Buffer()->Size()).Row;
  for (int i = 1; i < VisibleRows(); ++i)
    if (!FRows.StepRow(Row, -1)) break;
  return Row;
}

// The arrows and the clicks beside the handle step rows, a long line's
// too; dragging the handle goes through the value.
void TQtTextView::ScrollBarAction(int Action) {
  // Without wrapping the bar counts lines, so the steps it makes by itself are right.
  if (!FWrap || !Buffer()) return;
  int Rows = 0;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd: Rows = 1; break;
    case QAbstractSlider::SliderSingleStepSub: Rows = -1; break;
    // One row less than a screenful, so that a row of the old page stays in sight: 29 of 30.
    case QAbstractSlider::SliderPageStepAdd: Rows = std::max(1, VisibleRows() - 1); break;
    case QAbstractSlider::SliderPageStepSub: Rows = -std::max(1, VisibleRows() - 1); break;
    default: return;
  }
  for (int i = 0; i < std::abs(Rows); ++i)
    if (!FRows.StepRow(FTop, Rows > 0 ? 1 : -1)) break;
  if (FLastTop < FTop) FTop = FLastTop;
  // The bar announces an action after computing its own new position but before taking it as its
  // value, so this replaces the position. scrollContentsBy then finds the value equal to TopValue
  // and leaves FTop as it was stepped.
  verticalScrollBar()->setSliderPosition(TopValue());
  UpdateCaretRect();
  viewport()->update();
}

void TQtTextView::EnsureCaretVisible() {
  if (!Buffer()) return;
  const TQtSpot Spot = FRows.SpotOf(FModel.Caret(), FPreeditCursor);
  const std::optional<int> Y = RowY(Spot.Row);
  // Scrolls as little as needed: a caret above the view gets the top row, one below gets the
  // bottom row, by walking up a screenful less one from it. A caret row already shown in full
  // leaves FTop alone.
  if (Spot.Row < FTop) {
    FTop = Spot.Row;
  } else if (!Y || *Y + FLayouts.LineHeight() > viewport()->height()) {
    TQtRow Row = Spot.Row;
    for (int i = 1; i < VisibleRows(); ++i)
      if (!FRows.StepRow(Row, -1)) break;
    FTop = Row;
  }
  {
    // Kept quiet because FTop is already exact; the value is rounded, and turning it back into a
    // row isn't wanted here.
    const QSignalBlocker Block(verticalScrollBar());
    verticalScrollBar()->setValue(TopValue());
  }
  if (!FWrap) {
    // The caret may stand in a part of a line that was never painted; the range must grow first,
    // or the bar would clamp the value set below.
    if (Spot.X > FWidest) {
      FWidest = Spot.X;
      UpdateScrollBars();
    }
    const int Left = horizontalScrollBar()->value();
    // The scroll leaves a quarter of the width beyond the caret, so that the next characters don't
    // each scroll again: with 400 visible, a caret moving right to x = 1,000 sets the bar to 700
    // and stands at 300. Going left to x = 500 sets it to 400 and leaves 100 before the caret.
    const int Width = viewport()->width() - 2 * Margin - CaretWidth;
    if (Spot.X < Left)
      horizontalScrollBar()->setValue(ClampToInt(Spot.X - Width / 4.0));
    else if (Spot.X > Left + Width)
      horizontalScrollBar()->setValue(ClampToInt(Spot.X - Width + Width / 4.0));
  }
  UpdateCaretRect();
}

void TQtTextView::UpdateCaretRect() {
  // An empty rectangle stands for a caret that is off screen or missing; the paint then draws
  // none.
  FCaretRect = {};
  if (!Buffer()) return;
  const TQtSpot Spot = FRows.SpotOf(FModel.Caret(), FPreeditCursor);
  const std::optional<int> Y = RowY(Spot.Row);
  if (!Y) return;
  qreal X = TextLeft() + Spot.X;
  if (X < -CaretWidth || X > viewport()->width()) return;
  int Width = CaretWidth;
  // FPreeditCursor is 0 after an input event without a composition; further inside one the caret
  // stays a thin line, as nothing there would be replaced.
  if (FOverwrite && !FModel.HasSelection() && FPreeditCursor == 0) {
    // A block over what the next character would replace, as other
    // editors show overwrite mode.
    const size_t Caret = FModel.Caret();
    if (Caret < Buffer()->LineEnd(Buffer()->LineOf(Caret))) {
      const TQtSpot Next = FRows.SpotOf(FModel.NextGrapheme(Caret));
      // A character last on its row has its far side on another row, so the caret stays thin
      // there. A smaller next x means right-to-left text: from 100 to 91 the block is 9 wide and
      // begins 9 further left.
      if (Next.Row == Spot.Row) Width = std::max(CaretWidth, static_cast<int>(std::lround(std::abs(Next.X - Spot.X))));
      if (Next.Row == Spot.Row && Next.X < Spot.X) X -= Width;
    } else {
      Width =
          std::max(CaretWidth, static_cast<int>(QFontMetricsF(FLayouts.Font()).horizontalAdvance(QLatin1Char(' '))));
    }
  }
  FCaretRect = QRect(static_cast<int>(std::floor(X)), *Y, Width, static_cast<int>(FLayouts.LineHeight()));
}

void TQtTextView::RestartBlink() {
  FCaretShown = true;
  // The flash time is a whole cycle of on and off, so each half takes one timer tick: 1,000 ms
  // gives 500. Where the system asks for no flashing it isn't positive, and the caret stays on.
  const int Flash = QApplication::cursorFlashTime();
  if (hasFocus() && Flash > 0)
    FBlink.start(Flash / 2, this);
  else
    FBlink.stop();
}

// Settling the rows of very long lines --------------------------------------------

// The pieces up to the last one on screen: those after it wait until they
// are scrolled to.
bool TQtTextView::RowsSettled() {
  if (!FWrap || !Buffer()) return true;
  // FBottom dates from the last paint, and lines may have gone since, hence the second test
  // against the line count. Lines above the bottom one need all their pieces exact, the bottom one
  // only those down to the piece shown.
  for (size_t Line = FTop.Line; Line <= FBottom.Line && Line < FRows.LineCount(); ++Line) {
    const size_t Last = Line < FBottom.Line ? FLayouts.PieceCount(Line) - 1 : FBottom.Piece;
    if (FLayouts.ExactPieces(Line) <= Last) return false;
  }
  return true;
}

void TQtTextView::SettleRows() {
  if (!FWrap || !Buffer()) return FSettle.stop();
  // Idle moments, not the pauses between keys: while the user types, the
  // keys have the processor.
  constexpr qint64 TypingPauseMs = 300;
  if (FLastKey.isValid() && FLastKey.elapsed() < TypingPauseMs) {
    // Waits only for what is left of the pause: 100 ms after a key the timer runs for 200.
    FSettle.start(static_cast<int>(TypingPauseMs - FLastKey.elapsed()), this);
    return;
  }
  // A slice well under a frame: a key typed meanwhile waits for one at
  // most, and one layout more.
  constexpr qint64 SliceMs = 2;
  // Settling changes how many rows a piece has, which would make the text jump. The view is held
  // by a position instead, the caret's when it is on screen, else the top row's start, and FTop is
  // found again by walking up from it.
  const size_t Caret = FModel.Caret();
  const std::optional<int> CaretY = RowY(FRows.SpotOf(Caret).Row);
  const size_t Anchor = CaretY ? Caret : FRows.RowStart(FTop);
  const int AnchorRows = CaretY ? static_cast<int>((*CaretY - Margin) / FLayouts.LineHeight()) : 0;
  QElapsedTimer Clock;
  Clock.start();
  bool Moved = false;
  for (size_t Line = FTop.Line; Line <= FBottom.Line && Line < FRows.LineCount(); ++Line) {
    const size_t Last = Line < FBottom.Line ? FLayouts.PieceCount(Line) - 1 : FBottom.Piece;
    while (FLayouts.ExactPieces(Line) <= Last && Clock.elapsed() < SliceMs) Moved |= FLayouts.SettleStep(Line);
    // Time is checked between steps as well as between lines, so one call overruns the slice by a
    // single step at most; the timer takes up the rest.
    if (Clock.elapsed() >= SliceMs) break;
  }
  if (Moved) {
    TQtRow Row = FRows.SpotOf(Anchor).Row;
    for (int i = 0; i < AnchorRows; ++i)
      if (!FRows.StepRow(Row, -1)) break;
    FTop = Row;
    UpdateScrollBars();
    UpdateCaretRect();
    viewport()->update();
  }
  // The paint that follows a move finds the rows it shows and starts the
  // pass again where they are not settled.
  if (Moved || RowsSettled())
    FSettle.stop();
  else
    FSettle.start(0, this);
}

// Painting ----------------------------------------------------------------------

void TQtTextView::paintEvent(QPaintEvent* Event) {
  if (!Buffer()) return;
  QPainter Painter(viewport());
  Painter.setPen(palette().color(QPalette::Text));
  // The rows of a wrapped piece above the first one shown stay out of the
  // top margin.
  const QRect Clip = Event->rect().intersected(QRect(0, Margin, viewport()->width(), viewport()->height() - Margin));
  Painter.setClipRect(Clip);
  const qreal LineHeight = FLayouts.LineHeight();
  const qreal Left = TextLeft();
  const qreal Widest = FWidest;
  TQtRow Row = FTop;
  qreal Y = Margin;
  // A wrapped piece is drawn whole when its first visible row comes up, and its further rows are
  // only stepped over. The starting pair matches no piece, so the first one is painted.
  std::pair<size_t, size_t> Painted{SIZE_MAX, SIZE_MAX};
  size_t LastLine = FTop.Line;
  while (Y < viewport()->height()) {
    LastLine = Row.Line;
    const size_t Pieces = FLayouts.PieceCount(Row.Line);
    if (std::make_pair(Row.Line, Row.Piece) != Painted) {
      Painted = {Row.Line, Row.Piece};
      if (FWrap || Pieces == 1) {
        const TQtPiece Piece = FLayouts.Piece(Row.Line, Row.Piece);
        const TQtLaidPiece& Laid = FLayouts.Laid(Piece);
        // The first row shown may be deep in its piece: with FTop at row 3 and rows of 20, the
        // piece is drawn from 4 - 60 = -56, and the clip hides what lies above.
        PaintPiece(Painter, Laid, QPointF(Left + FLayouts.PieceX(Piece), Y - Row.Row * LineHeight), Clip);
      } else {
        // Of a long line, the pieces under the screen, from its left edge
        // rightwards: laying out a piece moves only those to its right.
        const qreal From = -Left, To = From + viewport()->width();
        const bool RightToLeft = FLayouts.IsRightToLeft(Row.Line);
        for (size_t Index = FLayouts.PieceIndexAtX(Row.Line, From); Index < Pieces; RightToLeft ? --Index : ++Index) {
          const TQtPiece Piece = FLayouts.Piece(Row.Line, Index);
          // Where a piece begins does not depend on its own width.
          const qreal X = FLayouts.PieceX(Piece);
          if (X > To) break;
          PaintPiece(Painter, FLayouts.Laid(Piece), QPointF(Left + X, Y), Clip);
          // The index is unsigned, so the loop must end at 0 before it is decremented and wraps
          // round.
          if (RightToLeft && Index == 0) break;
        }
      }
      if (!FWrap) FWidest = std::max(FWidest, FLayouts.LineWidth(Row.Line));
    }
    Y += LineHeight;
    // Tells RowsSettled and SettleRows how far the screen reaches, so it must be set before the
    // settling check below.
    FBottom = Row;
    if (!FRows.StepRow(Row, 1)) break;
  }
  FLayouts.KeepOnly(FTop.Line, LastLine);
  if (FWrap && !FSettle.isActive() && !RowsSettled()) FSettle.start(0, this);
  // Drawn after the text, so that no piece's background covers it. Without the focus there is no
  // caret, whatever the blink left in FCaretShown.
  if (FCaretShown && hasFocus() && !FCaretRect.isEmpty()) {
    if (FCaretRect.width() > CaretWidth) {
      // The block lets the character under it show through.
      QColor Block = palette().text().color();
      Block.setAlpha(110);
      Painter.fillRect(FCaretRect, Block);
    } else {
      Painter.fillRect(FCaretRect, palette().text());
    }
  }
  // A line wider than any seen before widens what the scroll bar reaches.
  if (FWidest > Widest) UpdateScrollBars();
}

// Nothing is cached: each painted piece asks OnHighlights again, so a repaint is enough.
void TQtTextView::HighlightsChanged() { viewport()->update(); }

void TQtTextView::PaintPiece(QPainter& Painter, const TQtLaidPiece& Laid, QPointF At, const QRect& Clip) {
  QList<QTextLayout::FormatRange> Selections;
  if (OnHighlights) {
    // Found text in the colour other editors give it, readable in a dark
    // theme too; the selection, added after, is drawn over it.
    FHighlights.clear();
    OnHighlights(Laid.Piece.Begin, Laid.Piece.End, FHighlights);
    for (const auto& [Begin, End] : FHighlights) {
      // A find may begin in one piece and end in the next; each piece draws its own part, and
      // ranges that miss the piece are skipped.
      const size_t From = std::max(Begin, Laid.Piece.Begin), To = std::min(End, Laid.Piece.End);
      if (From >= To) continue;
      QTextLayout::FormatRange Range;
      Range.start = Laid.IndexOf(From);
      Range.length = Laid.IndexOf(To) - Range.start;
      Range.format.setBackground(QColor(255, 220, 60));
      Range.format.setForeground(QColor(Qt::black));
      Selections << Range;
    }
  }
  const size_t From = std::max(SelectionStart(), Laid.Piece.Begin), To = std::min(SelectionEnd(), Laid.Piece.End);
  if (From < To) {
    QTextLayout::FormatRange Range;
    Range.start = Laid.IndexOf(From);
    Range.length = Laid.IndexOf(To) - Range.start;
    Range.format.setBackground(palette().highlight());
    Range.format.setForeground(palette().highlightedText());
    Selections << Range;
  }
  Laid.Layout.draw(&Painter, At, Selections, Clip);
  if (!Laid.Boxes.empty()) PaintBoxes(Painter, Laid, At, Clip);
  // A selected line break: a blank's width after the line.
  const size_t LineEnd = Buffer()->LineEnd(Laid.Piece.Line);
  // Only the piece that ends its line shows the break, and only when the selection goes past it:
  // with the line's end at 40, selecting 10 to 41 marks it and 10 to 40 doesn't.
  if (Laid.Piece.End == LineEnd && SelectionStart() <= LineEnd && SelectionEnd() > LineEnd &&
      Laid.Layout.lineCount() > 0) {
    const QTextLine Last = Laid.Layout.lineAt(Laid.Layout.lineCount() - 1);
    const qreal X = At.x() + Last.cursorToX(Last.textStart() + Last.textLength());
    const qreal Blank = QFontMetricsF(FLayouts.Font()).horizontalAdvance(QLatin1Char(' '));
    Painter.fillRect(QRectF(X, At.y() + Last.y(), Blank, FLayouts.LineHeight()), palette().highlight());
  }
}

// The boxes of characters with no glyph, their hex codes inside, over the
// blanks that hold their place.
void TQtTextView::PaintBoxes(QPainter& Painter, const TQtLaidPiece& Laid, QPointF At, const QRect& Clip) {
  const QPen Saved = Painter.pen();
  Painter.setFont(FLayouts.BoxFont());
  const qreal Height = FLayouts.LineHeight();
  for (const auto& [Index, Code] : Laid.Boxes) {
    const QTextLine Line = Laid.Layout.lineForTextPosition(Index);
    if (!Line.isValid()) continue;
    // In right-to-left text the far edge has the smaller x, so the box takes the minimum and the
    // absolute width, less a pixel on either side to keep neighbours apart.
    const qreal X1 = Line.cursorToX(Index), X2 = Line.cursorToX(Index + 1);
    const QRectF Box(At.x() + std::min(X1, X2) + 1, At.y() + Line.y() + Height * 0.1, std::abs(X2 - X1) - 2,
                     Height * 0.8);
    if (!Box.intersects(Clip)) continue;
    // The selection's colours reach only the layout's own glyphs, so the box picks its pen itself
    // to stay readable on the highlight.
    const size_t Pos = Laid.PosOf(Index);
    const bool Selected = Pos >= SelectionStart() && Pos < SelectionEnd();
    Painter.setPen(palette().color(Selected ? QPalette::HighlightedText : QPalette::Text));
    Painter.drawRect(Box.adjusted(0.5, 0.5, -0.5, -0.5));
    Painter.drawText(
        Box, Qt::AlignCenter,
        QStringLiteral("%1").arg(static_cast<uint>(Code), BoxDigits(Code), 16, QLatin1Char('0')).toUpper());
  }
  // The pen and the font were changed for the boxes, and the painter goes on to the next piece.
  Painter.setPen(Saved);
  Painter.setFont(font());
}

void TQtTextView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  if (FWrap) FLayouts.SetWrapWidth(std::max(1, viewport()->width() - 2 * Margin));
  // The alignment width follows the window in both modes, unlike the wrap width.
  FLayouts.SetAlignWidth(viewport()->width() - 2 * Margin - CaretWidth);
  UpdateScrollBars();
  UpdateCaretRect();
}

void TQtTextView::scrollContentsBy(int, int) {
  // Its value is set quietly as the view scrolls itself, so what the
  // scroll area passes here may be stale: the value is what counts.
  const int Value = verticalScrollBar()->value();
  // Equal values mean that the view scrolled itself or that only the horizontal bar moved.
  // Converting the value then could shift FTop by a row through rounding.
  if (Value != TopValue()) FTop = RowOfValue(Value);
  UpdateCaretRect();
  viewport()->update();
}

void TQtTextView::wheelEvent(QWheelEvent* Event) {
  if ((Event->modifiers() & Qt::ControlModifier) && Event->angleDelta().y() != 0) {
    // A fine-grained wheel or touchpad zooms a step per notch's worth.
    FWheelZoom += Event->angleDelta().y();
    // A notch is 120. Smaller movements add up, so three of 40 make one step, and the rest is kept
    // with its sign: -150 zooms out once and leaves -30.
    const int Steps = FWheelZoom / 120;
    FWheelZoom -= Steps * 120;
    if (Steps != 0) SetZoom(FZoom + Steps);
    Event->accept();
    return;
  }
  if (!FWrap || Event->angleDelta().y() == 0 || (Event->modifiers() & Qt::ControlModifier))
    return QAbstractScrollArea::wheelEvent(Event);
  // Wrapped rows scroll one by one, inside a long line too.
  const int Rows = -Event->angleDelta().y() * QApplication::wheelScrollLines() / 120;
  // A notch towards the user is -120, so at 3 lines a notch the view goes 3 rows down. FTop moves
  // by real rows here, not through the bar's rounded value.
  for (int i = 0; i < std::abs(Rows); ++i)
    if (!FRows.StepRow(FTop, Rows > 0 ? 1 : -1)) break;
  if (FLastTop < FTop) FTop = FLastTop;
  {
    const QSignalBlocker Block(verticalScrollBar());
    verticalScrollBar()->setValue(TopValue());
  }
  UpdateCaretRect();
  viewport()->update();
  Event->accept();
}

void TQtTextView::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    FLayouts.SetFont(font());
    // The widest line was measured in the old font; painting finds it anew.
    FWidest = 0;
    UpdateScrollBars();
    UpdateCaretRect();
    viewport()->update();
  }
}

// Keyboard ----------------------------------------------------------------------

bool TQtTextView::IsEditorShortcut(QKeyEvent* Event) const {
  static const QKeySequence::StandardKey Keys[] = {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                                                   QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste};
  for (auto Key : Keys)
    if (Event->matches(Key)) return true;
  // Shift is left out, so a capital letter counts as plain typing and Shift with an arrow key
  // still belongs to the editor.
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (Mods == Qt::ControlModifier && Event->key() == Qt::Key_Y) return true;
  if (Mods == Qt::NoModifier && IsPrintable(Event->text())) return true;
  if (Event->modifiers() == Qt::NoModifier && Event->key() == Qt::Key_Insert) return true;
  switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    // With Alt these keys are left to the window; with Ctrl they stay here, as they move or delete
    // by words.
    case Qt::Key_Backtab: return !(Mods & Qt::AltModifier);
    default: return false;
  }
}

bool TQtTextView::event(QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    // Editing keys are ours before any shortcut of the window; the window's
    // own (its menu's) are taken by its filter before they come here.
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (IsEditorShortcut(Key)) {
      // Accepting the override makes Qt send the key as an ordinary press to this widget instead
      // of looking for a shortcut, so it arrives in keyPressEvent.
      Key->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

// Tab types a tab, as in Qt's editor; Ctrl+Tab and Ctrl+Shift+Tab move the
// focus (keyPressEvent).
bool TQtTextView::focusNextPrevChild(bool) { return false; }

void TQtTextView::keyPressEvent(QKeyEvent* Event) {
  // Started before anything else, so that a settling pass that comes due keeps out of the way of
  // typing.
  FLastKey.start();
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if ((Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) && Mods == Qt::ControlModifier) {
    const bool Next = Event->key() == Qt::Key_Tab && !(Event->modifiers() & Qt::ShiftModifier);
    // The base class is called by name because this class's own override refuses to move the
    // focus.
    QAbstractScrollArea::focusNextPrevChild(Next);
    Event->accept();
    return;
  }
  if (HandleViewKey(Event)) {
    Event->accept();
    return;
  }
  // The zoom keys above work without a text, while editing and moving need one. A key nobody takes
  // is ignored, so that Qt offers it to the parent widget.
  if (!Buffer() || !(HandleEditKey(Event) || HandleMoveKey(Event))) {
    Event->ignore();
    return;
  }
  Event->accept();
}

// The zoom keys come here only where no menu of the window took them.
bool TQtTextView::HandleViewKey(QKeyEvent* Event) {
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (Mods != Qt::ControlModifier) return false;
  switch (Event->key()) {
    case Qt::Key_Plus:
    // Plus often sits on the equals key and needs Shift, which isn't looked at here, so the key
    // works with and without it; the underscore serves minus likewise.
    case Qt::Key_Equal: ZoomIn(); return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: ZoomOut(); return true;
    case Qt::Key_0: ResetZoom(); return true;
    default: return false;
  }
}

bool TQtTextView::HandleEditKey(QKeyEvent* Event) {
  // Shift counts here, unlike in IsEditorShortcut: Ctrl+Shift+Z has to be told from Ctrl+Z, and
  // Insert toggles only when pressed alone.
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const bool Ctrl = Mods & Qt::ControlModifier;
  if (Event->matches(QKeySequence::Undo)) {
    Undo();
  } else if (Event->matches(QKeySequence::Redo) || (Mods == Qt::ControlModifier && Event->key() == Qt::Key_Y) ||
             (Mods == (Qt::ControlModifier | Qt::ShiftModifier) && Event->key() == Qt::Key_Z)) {
    Redo();
  } else if (Event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (Event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (Event->matches(QKeySequence::Cut)) {
    Cut();
  } else if (Event->matches(QKeySequence::Paste)) {
    Paste();
  } else if (Event->key() == Qt::Key_Backspace) {
    EditDone(FModel.Backspace(Ctrl));
  } else if (Event->key() == Qt::Key_Delete) {
    EditDone(FModel.Delete(Ctrl));
  } else if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    EditDone(FModel.InsertText("\n"));
  } else if (Event->key() == Qt::Key_Tab && !Ctrl) {
    Type("\t");
  } else if (Event->key() == Qt::Key_Backtab) {
    // Nothing, as in Qt's editor.
  } else if (Event->key() == Qt::Key_Insert && Mods == Qt::NoModifier) {
    SetOverwrite(!FOverwrite);
  } else if (IsPrintable(Event->text()) && (!Ctrl || (Mods & Qt::AltModifier))) {
    // Ctrl with Alt is AltGr on some keyboards, giving printable text.
    Type(Event->text().toStdString());
  } else {
    return false;
  }
  return true;
}

void TQtTextView::MoveByRows(int Rows, bool KeepAnchor) {
  const TQtSpot Spot = FRows.SpotOf(FModel.Caret());
  // The goal is taken once and kept through a run of vertical moves: from x = 300 across a short
  // line that ends at 50, the caret comes back to 300 on the next long one.
  if (FGoalX < 0) FGoalX = Spot.X;
  TQtRow Row = Spot.Row;
  // Past the first or the last row the caret stays, as in Qt's editor.
  for (int i = 0; i < std::abs(Rows); ++i)
    if (!FRows.StepRow(Row, Rows > 0 ? 1 : -1)) break;
  // Goes through MoveCaret even when the row didn't change, so that Up on the first row without
  // Shift still drops a selection.
  MoveCaret(Row == Spot.Row ? FModel.Caret() : FRows.PosAt(Row, FGoalX), KeepAnchor, true);
}

bool TQtTextView::LineIsRightToLeft(size_t Line) { return FLayouts.IsRightToLeft(Line); }

bool TQtTextView::HandleMoveKey(QKeyEvent* Event) {
  const bool Shift = Event->modifiers() & Qt::ShiftModifier;
  const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
  const size_t Caret = FModel.Caret();
  auto Step = [&](bool Forward) {
    // Without Shift a selection collapses to its end on the side of the move, and nothing more:
    // with 4 to 9 selected, forward goes to 9 and back to 4.
    if (!Shift && FModel.HasSelection())
      MoveCaret(Forward ? SelectionEnd() : SelectionStart(), false);
    else if (Forward)
      MoveCaret(Ctrl ? FModel.NextWord(Caret) : FModel.NextGrapheme(Caret), Shift);
    else
      MoveCaret(Ctrl ? FModel.PreviousWord(Caret) : FModel.PreviousGrapheme(Caret), Shift);
  };
  switch (Event->key()) {
    // Left and Right go back and forth in the text as the paragraph reads,
    // as in Qt's editor: Right goes back in a right-to-left paragraph.
    case Qt::Key_Left: Step(LineIsRightToLeft(Buffer()->LineOf(Caret))); return true;
    case Qt::Key_Right: Step(!LineIsRightToLeft(Buffer()->LineOf(Caret))); return true;
    case Qt::Key_Up: MoveByRows(-1, Shift); return true;
    case Qt::Key_Down: MoveByRows(1, Shift); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The view scrolls first and the caret then moves by as many rows, so it keeps its height on
      // screen; EnsureCaretVisible has something to correct only near the text's ends.
      const int Rows = Event->key() == Qt::Key_PageUp ? -VisibleRows() : VisibleRows();
      for (int i = 0; i < std::abs(Rows); ++i)
        if (!FRows.StepRow(FTop, Rows > 0 ? 1 : -1)) break;
      // UpdateScrollBars sets FLastTop only while wrapping, so it is no limit otherwise.
      if (FWrap && FLastTop < FTop) FTop = FLastTop;
      MoveByRows(Rows, Shift);
      return true;
    }
    case Qt::Key_Home: MoveCaret(Ctrl ? 0 : FRows.RowStart(FRows.SpotOf(Caret).Row), Shift); return true;
    case Qt::Key_End: MoveCaret(Ctrl ? Buffer()->Size() : FRows.RowEnd(FRows.SpotOf(Caret).Row), Shift); return true;
    default: return false;
  }
}

// Input methods -------------------------------------------------------------------

void TQtTextView::inputMethodEvent(QInputMethodEvent* Event) {
  FLastKey.start();
  Event->accept();
  if (!Buffer()) return;
  bool Changed = false;
  const QString Preedit = Event->preeditString();
  if (!Event->commitString().isEmpty() || Event->replacementLength() > 0) {
    if (Event->replacementStart() != 0 || Event->replacementLength() > 0) {
      // Replacement counts UTF-16 units from the caret, within its line.
      const size_t Line = Buffer()->LineOf(FModel.Caret());
      const TQtTextSpan Span = MakeTextSpan(*Buffer(), Buffer()->LineStart(Line), Buffer()->LineEnd(Line));
      // With the caret at 10, a start of -3 and a length of 2 selects 7 to 9, which the insertion
      // then replaces. The clamps keep both ends inside the line, whatever the input method asks
      // for.
      const qsizetype At = Span.IndexOf(FModel.Caret()) + Event->replacementStart();
      const qsizetype From = std::clamp<qsizetype>(At, 0, Span.Text.size());
      const qsizetype To = std::clamp<qsizetype>(At + Event->replacementLength(), From, Span.Text.size());
      FModel.Select(Span.ByteOf(From), Span.ByteOf(To));
    }
    Changed = FModel.InsertText(ToBufferText(Event->commitString()), TQtEditKind::Typing);
  } else if (!Preedit.isEmpty() && FModel.HasSelection()) {
    // Starting a composition replaces the selection like typing does, even though no text is
    // committed yet.
    Changed = FModel.DeleteSelection();
  }
  QList<QTextLayout::FormatRange> Formats;
  // At the composition's end unless an attribute places it; an empty composition gives 0.
  FPreeditCursor = Preedit.size();
  for (const QInputMethodEvent::Attribute& A : Event->attributes()) {
    if (A.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat Format = qvariant_cast<QTextFormat>(A.value).toCharFormat();
      if (Format.isValid()) Formats << QTextLayout::FormatRange{A.start, A.length, Format};
    } else if (A.type == QInputMethodEvent::Cursor) {
      FPreeditCursor = A.start;
    }
  }
  // After the edits above, as they move the caret the composition sits at, and before EditDone,
  // which measures the caret inside it. An empty string takes an earlier composition away.
  FLayouts.SetPreedit(FModel.Caret(), Preedit, Formats);
  EditDone(Changed);
}

QVariant TQtTextView::inputMethodQuery(Qt::InputMethodQuery Query) const {
  if (!Buffer()) return QAbstractScrollArea::inputMethodQuery(Query);
  // The caret's neighbourhood, however long its line: a few code points
  // more than an input method may see, cut on code points.
  const size_t Caret = FModel.Caret();
  auto Surrounding = [&](qsizetype& CaretIndex, qsizetype& AnchorIndex) {
    const size_t Line = Buffer()->LineOf(Caret);
    const size_t Start = Buffer()->LineStart(Line), End = Buffer()->LineEnd(Line);
    // Counted in bytes: 500 UTF-16 units take at most 1,500 bytes of UTF-8, as a unit needs up to
    // 3 and a pair of units 4. 2,000 is therefore enough on either side.
    constexpr size_t Reach = 4 * SurroundingHalf;
    size_t From = Caret - Start > Reach ? Caret - Reach : Start;
    size_t To = End - Caret > Reach ? Caret + Reach : End;
    while (From > Start && (static_cast<unsigned char>(Buffer()->At(From)) & 0xC0) == 0x80) --From;
    while (To < End && (static_cast<unsigned char>(Buffer()->At(To)) & 0xC0) == 0x80) --To;
    const TQtTextSpan Span = MakeTextSpan(*Buffer(), From, To);
    const qsizetype At = Span.IndexOf(Caret);
    qsizetype First = std::max<qsizetype>(0, At - SurroundingHalf);
    qsizetype Last = std::min<qsizetype>(Span.Text.size(), At + SurroundingHalf);
    // A cut between the halves of a surrogate pair would hand out half a character; both ends move
    // inwards, so the limit still holds.
    if (First > 0 && Span.Text[First].isLowSurrogate()) ++First;
    if (Last < Span.Text.size() && Span.Text[Last].isLowSurrogate()) --Last;
    CaretIndex = At - First;
    // The anchor may be far away, on another line even; it is clamped so that it always indexes
    // the text handed out.
    AnchorIndex = std::clamp<qsizetype>(Span.IndexOf(FModel.Anchor()) - First, 0, Last - First);
    return Span.Text.mid(First, Last - First);
  };
  qsizetype CaretIndex = 0, AnchorIndex = 0;
  switch (Query) {
    case Qt::ImEnabled: return true;
    // The caret's rectangle is relative to the viewport, while input methods expect the widget's
    // coordinates.
    case Qt::ImCursorRectangle: return FCaretRect.translated(viewport()->pos());
    case Qt::ImAnchorRectangle: return FCaretRect.translated(viewport()->pos());
    case Qt::ImFont: return font();
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImSurroundingText: return Surrounding(CaretIndex, AnchorIndex);
    // The same cut is made again for each query, so that this index fits the text returned for the
    // surrounding text.
    case Qt::ImCursorPosition: Surrounding(CaretIndex, AnchorIndex); return static_cast<int>(CaretIndex);
    case Qt::ImAnchorPosition: Surrounding(CaretIndex, AnchorIndex); return static_cast<int>(AnchorIndex);
    case Qt::ImTextBeforeCursor: {
      const QString Text = Surrounding(CaretIndex, AnchorIndex);
      return Text.left(CaretIndex);
    }
    case Qt::ImTextAfterCursor: {
      const QString Text = Surrounding(CaretIndex, AnchorIndex);
      return Text.mid(CaretIndex);
    }
    case Qt::ImCurrentSelection: {
      const QString Text = Surrounding(CaretIndex, AnchorIndex);
      const qsizetype From = std::min(CaretIndex, AnchorIndex), To = std::max(CaretIndex, AnchorIndex);
      return Text.mid(From, To - From);
    }
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(Query);
  }
}

// Mouse, menu and focus -------------------------------------------------------------

void TQtTextView::mousePressEvent(QMouseEvent* Event) {
  if (!Buffer()) return;
  const QPoint Point = Event->position().toPoint();
  const size_t Pos = PosAt(Point);
  if (Event->button() == Qt::LeftButton) {
    FDragging = true;
    FDragPoint = Point;
    // A third click soon after a double-click, where it was, takes the
    // whole line with its break, as in Qt's editor.
    if (FTripleClick.isActive() && (Point - FTriplePoint).manhattanLength() < QApplication::startDragDistance()) {
      FTripleClick.stop();
      // Set before UnitAt, which chooses between word and line by it; DragTo then extends by the
      // same unit.
      FClickUnit = TClickUnit::Line;
      FClickedUnit = UnitAt(Pos);
      FModel.Select(FClickedUnit.first, FClickedUnit.second);
      MoveCaret(FModel.Caret(), true);
      return;
    }
    FTripleClick.stop();
    FClickUnit = TClickUnit::Character;
    MoveCaret(Pos, Event->modifiers() & Qt::ShiftModifier);
  } else if (Event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    // Before the caret moves: this view's own selection may be the text.
    const std::string Value = TQtClipboard::Text(QClipboard::Selection);
    MoveCaret(Pos, false);
    if (!Value.empty()) InsertText(Value);
  }
}

void TQtTextView::mouseMoveEvent(QMouseEvent* Event) {
  if (!Buffer() || !FDragging || !(Event->buttons() & Qt::LeftButton)) return;
  DragTo(Event->position().toPoint());
  // After DragTo, which stores the point this measures.
  UpdateAutoScroll();
}

void TQtTextView::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  FDragging = false;
  FAutoScroll.stop();
  if (FModel.HasSelection() && QGuiApplication::clipboard()->supportsSelection()) {
    // The text is fetched when another program asks for it, so a large selection isn't copied on
    // each release. The guarded pointer gives an empty text once the view is gone.
    auto Live = [View = QPointer<const TQtTextView>(this)] { return View ? View->SelectedText() : std::string(); };
    TQtClipboard::OfferSelection(Live);
  }
}

void TQtTextView::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (!Buffer() || Event->button() != Qt::LeftButton) return;
  const QPoint Point = Event->position().toPoint();
  FDragging = true;
  FDragPoint = Point;
  FClickUnit = TClickUnit::Word;
  FClickedUnit = UnitAt(PosAt(Point));
  FModel.Select(FClickedUnit.first, FClickedUnit.second);
  MoveCaret(FModel.Caret(), true);
  // Remembered for mousePressEvent: a press near this point before the timer ends counts as the
  // third click.
  FTriplePoint = Point;
  FTripleClick.start(QApplication::doubleClickInterval(), this);
}

// The word, or the line with its break, at Pos.
std::pair<size_t, size_t> TQtTextView::UnitAt(size_t Pos) const {
  if (FClickUnit == TClickUnit::Word) return FModel.WordAt(Pos);
  const size_t Line = Buffer()->LineOf(Pos);
  // The last line has no break, so its unit ends with the text.
  const size_t End = Line + 1 < Buffer()->LineCount() ? Buffer()->LineStart(Line + 1) : Buffer()->Size();
  return {Buffer()->LineStart(Line), End};
}

// The selection runs from the unit first clicked to the one under the
// pointer, whole units at both ends.
void TQtTextView::DragTo(QPoint Point) {
  FDragPoint = Point;
  const size_t Pos = PosAt(Point);
  if (FClickUnit == TClickUnit::Character) return MoveCaret(Pos, true);
  const auto [From, To] = UnitAt(Pos);
  const auto [First, Last] = FClickedUnit;
  // The anchor goes to the far side of the first unit so that it stays selected: with the word 10
  // to 15 clicked, a drag back to the word 3 to 7 selects from 15 to 3, and one on to 20 to 25
  // selects from 10 to 25.
  if (From < First)
    FModel.Select(Last, From);
  else if (To > Last)
    FModel.Select(First, To);
  else
    FModel.Select(First, Last);
  MoveCaret(FModel.Caret(), true);
}

// Past an edge, the view goes on scrolling while the pointer stays there,
// the faster the farther it is, as in Qt's editor.
void TQtTextView::UpdateAutoScroll() {
  const QRect Area = viewport()->rect();
  int Past = std::max(Area.top() - FDragPoint.y(), FDragPoint.y() - Area.bottom());
  // Wrapped text doesn't scroll sideways, so leaving by the left or right edge counts only without
  // wrapping.
  if (!FWrap) Past = std::max({Past, Area.left() - FDragPoint.x(), FDragPoint.x() - Area.right()});
  if (!FDragging || Past <= 0) {
    FAutoScroll.stop();
    return;
  }
  // The interval falls with the square of the distance: up to 7 pixels past the edge it is 4900 /
  // 49 = 100 ms, at 14 it is 25, and from 70 on it is 1.
  const int Distance = std::max(Past, 7);
  FAutoScroll.start(std::max(1, 4900 / (Distance * Distance)), this);
}

std::unique_ptr<QMenu> TQtTextView::CreateContextMenu() {
  auto Menu = std::make_unique<QMenu>(this);
  const bool Editable = Buffer() != nullptr;
  const bool Selected = FModel.HasSelection();
  auto Add = [&](const QString& Text, QKeySequence::StandardKey Key, bool Enabled, auto Run) {
    QAction* Action = Menu->addAction(Text, this, Run);
    // The shortcut shows the key beside the text; the keys themselves are handled in
    // HandleEditKey.
    if (Key != QKeySequence::UnknownKey) Action->setShortcut(Key);
    Action->setEnabled(Enabled);
    return Action;
  };
  Add(tr("&Undo"), QKeySequence::Undo, Editable && CanUndo(), [this] { Undo(); });
  Add(tr("&Redo"), QKeySequence::Redo, Editable && CanRedo(), [this] { Redo(); });
  Menu->addSeparator();
  Add(tr("Cu&t"), QKeySequence::Cut, Selected, [this] { Cut(); });
  Add(tr("&Copy"), QKeySequence::Copy, Selected, [this] { Copy(); });
  Add(tr("&Paste"), QKeySequence::Paste, Editable && TQtClipboard::HasText(), [this] { Paste(); });
  Add(tr("Delete"), QKeySequence::UnknownKey, Selected, [this] { DeleteSelection(); });
  Menu->addSeparator();
  // Select All is greyed out when it would change nothing: the text is empty or already selected
  // from end to end.
  const bool All = Editable && SelectionStart() == 0 && SelectionEnd() == Buffer()->Size();
  Add(tr("Select All"), QKeySequence::SelectAll, Editable && !Buffer()->Empty() && !All, [this] { SelectAll(); });
  Menu->addSeparator();
  QAction* Wrap = Add(tr("&Wrap Lines"), QKeySequence::UnknownKey, true, [this] { SetWrapLines(!WrapLines()); });
  Wrap->setCheckable(true);
  // Setting the mark doesn't trigger the action, so this doesn't switch wrapping; a click does.
  Wrap->setChecked(FWrap);
  return Menu;
}

void TQtTextView::contextMenuEvent(QContextMenuEvent* Event) {
  const std::unique_ptr<QMenu> Menu = CreateContextMenu();
  Menu->exec(Event->globalPos());
}

void TQtTextView::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  RestartBlink();
  viewport()->update();
}

void TQtTextView::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  FBlink.stop();
  // The release may go elsewhere once the focus is lost, so the drag ends here, or the view would
  // go on scrolling.
  FDragging = false;
  FAutoScroll.stop();
  viewport()->update();
}

void TQtTextView::timerEvent(QTimerEvent* Event) {
  // A stopped timer has the id 0, which no timer event carries, so the comparisons match running
  // timers only. Repeating the drag at the same point finds a further row each time, because the
  // view has scrolled since.
  if (Event->timerId() == FAutoScroll.timerId()) {
    if (FDragging && Buffer())
      DragTo(FDragPoint);
    else
      FAutoScroll.stop();
    return;
  }
  // The time for a third click is over, so the next press counts as a first one.
  if (Event->timerId() == FTripleClick.timerId()) return FTripleClick.stop();
  if (Event->timerId() == FSettle.timerId()) return SettleRows();
  if (Event->timerId() != FBlink.timerId()) return QAbstractScrollArea::timerEvent(Event);
  FCaretShown = !FCaretShown;
  // Only the caret's place is repainted, which keeps blinking cheap.
  viewport()->update(FCaretRect);
}

}  // namespace orvane
