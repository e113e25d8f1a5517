#include "QtTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cctype>
#include <climits>
#include <cmath>

#include "TextBuffer.h"

namespace {

constexpr int Margin = 4;
constexpr int TabCells = 8;

int ClampToInt(int64_t Value) { return static_cast<int>(std::clamp<int64_t>(Value, 0, INT_MAX)); }

bool IsWordByte(unsigned char C) { return C >= 0x80 || std::isalnum(C) || C == '_'; }

bool IsControl(char32_t C) { return C < 0x20 || (C >= 0x7F && C < 0xA0); }

// Shown in caret notation (NUL as ^@, DEL as ^?), two cells wide: seen,
// without being changed, in any font.
bool IsCaretNotation(char32_t C) { return (C < 0x20 && C != '\t') || C == 0x7F; }

QString Glyph(char32_t C) {
  if (IsCaretNotation(C)) return QStringLiteral("^") + QChar(static_cast<char16_t>(C ^ 0x40));
  if (IsControl(C)) return QString(QChar(static_cast<char16_t>(0xFFFD)));
  return QString::fromUcs4(&C, 1);
}

// Text from the clipboard or an input method, with its line breaks as the
// buffer holds them.
std::string ToBufferText(QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text.toStdString();
}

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
  UpdateMetrics();
}

TQtTextView::~TQtTextView() = default;

void TQtTextView::SetBuffer(TTextBuffer* Value) {
  FBuffer = Value;
  BufferReset();
}

void TQtTextView::BufferReset() {
  FCaret = FAnchor = 0;
  FGoalColumn = -1;
  FSteps.clear();
  FUndoCount = 0;
  FMergeTyping = false;
  FWidestColumn = 0;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

std::string TQtTextView::Text() const { return FBuffer ? FBuffer->Text() : std::string(); }

void TQtTextView::SetCaretPosition(size_t Pos, bool KeepAnchor) {
  MoveCaret(std::min(Pos, FBuffer ? FBuffer->Size() : 0), KeepAnchor);
}

std::string TQtTextView::SelectedText() const {
  return FBuffer ? FBuffer->Substr(SelectionStart(), SelectionEnd() - SelectionStart()) : std::string();
}

void TQtTextView::SelectAll() {
  if (!FBuffer) return;
  FAnchor = 0;
  MoveCaret(FBuffer->Size(), true);
}

size_t TQtTextView::FirstVisibleLine() const { return static_cast<size_t>(verticalScrollBar()->value()); }

// Editing ---------------------------------------------------------------------

void TQtTextView::InsertText(std::string_view Value) { ReplaceSelection(Value, false); }

void TQtTextView::ReplaceSelection(std::string_view Value, bool Typing) {
  Edit(SelectionStart(), SelectionEnd() - SelectionStart(), Value, Typing);
}

void TQtTextView::DeleteOrSelection(size_t From, size_t To) {
  if (FCaret != FAnchor)
    ReplaceSelection({}, false);
  else
    Edit(std::min(From, To), std::max(From, To) - std::min(From, To), {}, false);
}

void TQtTextView::Edit(size_t Pos, size_t Length, std::string_view Value, bool Typing) {
  if (!FBuffer || (Length == 0 && Value.empty())) return;
  // Typing goes on in one step of undo until the caret moves elsewhere.
  const bool Merge = Typing && FMergeTyping && Length == 0 && FUndoCount == FSteps.size() && !FSteps.empty() &&
                     FSteps.back().Typing && FSteps.back().Pos + FSteps.back().Inserted.size() == Pos;
  FSteps.erase(FSteps.begin() + static_cast<std::ptrdiff_t>(FUndoCount), FSteps.end());
  if (Merge)
    FSteps.back().Inserted += Value;
  else
    FSteps.push_back({Pos, FBuffer->Span(Pos, Length), std::string(Value), FCaret, FAnchor, Typing});
  FUndoCount = FSteps.size();
  FBuffer->Replace(Pos, Length, Value);
  FCaret = FAnchor = Pos + Value.size();
  FMergeTyping = Typing && Value.find('\n') == std::string_view::npos;
  EditDone();
}

void TQtTextView::Undo() {
  if (!FBuffer || !CanUndo()) return;
  const TStep& Step = FSteps[--FUndoCount];
  FBuffer->Replace(Step.Pos, Step.Inserted.size(), Step.Removed);
  FCaret = Step.CaretBefore;
  FAnchor = Step.AnchorBefore;
  FMergeTyping = false;
  EditDone();
}

void TQtTextView::Redo() {
  if (!FBuffer || !CanRedo()) return;
  const TStep& Step = FSteps[FUndoCount++];
  FBuffer->Replace(Step.Pos, Step.Removed.Text.size(), Step.Inserted);
  FCaret = FAnchor = Step.Pos + Step.Inserted.size();
  FMergeTyping = false;
  EditDone();
}

void TQtTextView::EditDone() {
  FGoalColumn = -1;
  UpdateScrollBars();
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  if (OnEdited) OnEdited();
}

void TQtTextView::Cut() {
  if (FCaret == FAnchor) return;
  Copy();
  ReplaceSelection({}, false);
}

void TQtTextView::Copy() const {
  if (FCaret == FAnchor) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedText()));
}

void TQtTextView::Paste() {
  const std::string Value = ToBufferText(QGuiApplication::clipboard()->text());
  if (!Value.empty()) ReplaceSelection(Value, false);
}

void TQtTextView::MoveCaret(size_t Pos, bool KeepAnchor, bool KeepGoal) {
  FCaret = Pos;
  if (!KeepAnchor) FAnchor = Pos;
  if (!KeepGoal) FGoalColumn = -1;
  FMergeTyping = false;
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
}

// Characters and cells ----------------------------------------------------------

// The character at Pos, Pos moved past it. Bytes that are not UTF-8 (only
// the program could have set them) count one each.
char32_t TQtTextView::Decode(size_t& Pos) const {
  const auto Lead = static_cast<unsigned char>(FBuffer->At(Pos++));
  if (Lead < 0x80) return Lead;
  const int Length = Lead >= 0xF0 && Lead <= 0xF4 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC2 && Lead <= 0xDF ? 2 : 0;
  if (Length == 0 || Pos + static_cast<size_t>(Length) - 1 > FBuffer->Size()) return 0xFFFD;
  char32_t C = Lead & (0x7F >> Length);
  for (int i = 1; i < Length; ++i) {
    const auto Next = static_cast<unsigned char>(FBuffer->At(Pos + static_cast<size_t>(i) - 1));
    if ((Next & 0xC0) != 0x80) return 0xFFFD;
    C = (C << 6) | (Next & 0x3F);
  }
  Pos += static_cast<size_t>(Length) - 1;
  return C;
}

int TQtTextView::Cells(char32_t C, int64_t Column) const {
  if (C == '\t') return TabCells - static_cast<int>(Column % TabCells);
  if (IsCaretNotation(C)) return 2;
  if (C < 0x80) return 1;
  auto It = FWideCells.find(C);
  if (It == FWideCells.end()) {
    const qreal Advance = QFontMetricsF(FTextFont).horizontalAdvance(Glyph(C));
    It = FWideCells.emplace(C, std::clamp(static_cast<int>(std::lround(Advance / FCellWidth)), 1, 2)).first;
  }
  return It->second;
}

int64_t TQtTextView::ColumnOf(size_t Pos) const {
  size_t P = FBuffer->LineStart(FBuffer->LineOf(Pos));
  int64_t Column = 0;
  while (P < Pos) Column += Cells(Decode(P), Column);
  return Column;
}

// The position nearest to the boundary before Column on Line.
size_t TQtTextView::PosOfColumn(size_t Line, int64_t Column) const {
  size_t P = FBuffer->LineStart(Line);
  const size_t End = FBuffer->LineEnd(Line);
  int64_t At = 0;
  while (P < End) {
    size_t Next = P;
    const int Width = Cells(Decode(Next), At);
    if (At + Width > Column) return (Column - At) * 2 >= Width ? Next : P;
    At += Width;
    P = Next;
  }
  return End;
}

size_t TQtTextView::NextPos(size_t Pos) const {
  if (Pos >= FBuffer->Size()) return FBuffer->Size();
  Decode(Pos);
  return Pos;
}

size_t TQtTextView::PreviousPos(size_t Pos) const {
  if (Pos == 0) return 0;
  size_t Start = Pos - 1;
  while (Start > 0 && Pos - Start < 4 && (static_cast<unsigned char>(FBuffer->At(Start)) & 0xC0) == 0x80) --Start;
  size_t End = Start;
  Decode(End);
  return End == Pos ? Start : Pos - 1;
}

size_t TQtTextView::WordEdge(size_t Pos, bool Forward) const {
  auto Word = [this](size_t At) { return IsWordByte(static_cast<unsigned char>(FBuffer->At(At))); };
  if (Forward) {
    while (Pos < FBuffer->Size() && !Word(Pos)) ++Pos;
    while (Pos < FBuffer->Size() && Word(Pos)) ++Pos;
  } else {
    while (Pos > 0 && !Word(Pos - 1)) --Pos;
    while (Pos > 0 && Word(Pos - 1)) --Pos;
  }
  return Pos;
}

size_t TQtTextView::PosAt(QPoint Point) const {
  const int64_t Row = Point.y() < 0 ? -1 : Point.y() / FLineHeight;
  const int64_t Line = std::clamp<int64_t>(static_cast<int64_t>(FirstVisibleLine()) + Row, 0,
                                           static_cast<int64_t>(FBuffer->LineCount()) - 1);
  const qreal X = Point.x() - Margin + horizontalScrollBar()->value();
  return PosOfColumn(static_cast<size_t>(Line), std::max<int64_t>(0, std::llround(X / FCellWidth)));
}

// Geometry ----------------------------------------------------------------------

void TQtTextView::UpdateMetrics() {
  QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (!QFontInfo(Fixed).fixedPitch()) Fixed.setFamily(QStringLiteral("monospace"));
  if (font().pixelSize() > 0)
    Fixed.setPixelSize(font().pixelSize());
  else
    Fixed.setPointSizeF(font().pointSizeF());
  Fixed.setStyleHint(QFont::Monospace);
  Fixed.setFixedPitch(true);
  Fixed.setKerning(false);
  FTextFont = Fixed;
  const QFontMetricsF Metrics(FTextFont);
  FCellWidth = std::max<qreal>(1, Metrics.horizontalAdvance(QLatin1Char('M')));
  FLineHeight = std::max(1, static_cast<int>(std::ceil(Metrics.height())));
  FAscent = static_cast<int>(std::ceil(Metrics.ascent()));
  FWideCells.clear();
  UpdateScrollBars();
  viewport()->update();
}

int TQtTextView::VisibleRows() const { return std::max(1, viewport()->height() / FLineHeight); }

void TQtTextView::UpdateScrollBars() {
  const int64_t Lines = FBuffer ? static_cast<int64_t>(FBuffer->LineCount()) : 1;
  const int Rows = VisibleRows();
  verticalScrollBar()->setRange(0, ClampToInt(Lines - Rows));
  verticalScrollBar()->setPageStep(Rows);
  verticalScrollBar()->setSingleStep(1);
  const int64_t Columns = std::max<int64_t>(FBuffer ? static_cast<int64_t>(FBuffer->LongestLine()) : 0, FWidestColumn);
  const auto Width = static_cast<int64_t>(std::ceil((Columns + 1) * FCellWidth)) + 2 * Margin;
  horizontalScrollBar()->setRange(0, ClampToInt(Width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(FCellWidth)));
}

void TQtTextView::EnsureCaretVisible() {
  if (!FBuffer) return;
  const auto Line = static_cast<int64_t>(FBuffer->LineOf(FCaret));
  const int64_t First = verticalScrollBar()->value();
  const int Rows = VisibleRows();
  if (Line < First) verticalScrollBar()->setValue(ClampToInt(Line));
  if (Line >= First + Rows) verticalScrollBar()->setValue(ClampToInt(Line - Rows + 1));
  const int64_t Column = ColumnOf(FCaret);
  if (Column > FWidestColumn) {
    // Tabs and wide characters can make a line wider than its bytes.
    FWidestColumn = Column;
    UpdateScrollBars();
  }
  const auto X = static_cast<int64_t>(Column * FCellWidth);
  const int64_t Left = horizontalScrollBar()->value();
  const int Width = viewport()->width();
  if (X < Left) horizontalScrollBar()->setValue(ClampToInt(X - Width / 4));
  if (X + 2 * Margin + FCellWidth > Left + Width)
    horizontalScrollBar()->setValue(ClampToInt(X + 2 * Margin - Width + Width / 4));
}

QRect TQtTextView::CaretRect() const {
  if (!FBuffer) return {};
  const auto Row = static_cast<int64_t>(FBuffer->LineOf(FCaret)) - static_cast<int64_t>(FirstVisibleLine());
  if (Row < 0 || Row * FLineHeight > viewport()->height()) return {};
  const int64_t X = Margin + static_cast<int64_t>(ColumnOf(FCaret) * FCellWidth) - horizontalScrollBar()->value();
  if (X < -2 || X > viewport()->width()) return {};
  return QRect(static_cast<int>(X), static_cast<int>(Row) * FLineHeight, 2, FLineHeight);
}

void TQtTextView::RestartBlink() {
  FCaretShown = true;
  const int Flash = QApplication::cursorFlashTime();
  if (hasFocus() && Flash > 0)
    FBlink.start(Flash / 2, this);
  else
    FBlink.stop();
}

// Painting ----------------------------------------------------------------------

void TQtTextView::paintEvent(QPaintEvent* Event) {
  if (!FBuffer) return;
  QPainter Painter(viewport());
  Painter.setFont(FTextFont);
  const int64_t Left = horizontalScrollBar()->value();
  const auto FirstColumn = static_cast<int64_t>((Left - Margin) / FCellWidth);
  const auto LastColumn = static_cast<int64_t>((Left + viewport()->width()) / FCellWidth) + 1;
  const QRect Area = Event->rect();
  const size_t First = FirstVisibleLine();
  const auto FirstRow = static_cast<size_t>(std::max(0, Area.top() / FLineHeight));
  const auto LastRow = static_cast<size_t>(std::max(0, Area.bottom() / FLineHeight));
  for (size_t Row = FirstRow; Row <= LastRow && First + Row < FBuffer->LineCount(); ++Row)
    PaintLine(Painter, First + Row, static_cast<int>(Row) * FLineHeight, std::max<int64_t>(0, FirstColumn), LastColumn);
  if (FCaretShown && hasFocus()) Painter.fillRect(CaretRect(), palette().text());
}

void TQtTextView::PaintLine(QPainter& Painter, size_t Line, int Top, int64_t FirstColumn, int64_t LastColumn) {
  ++FLaidOutLines;
  size_t Pos = FBuffer->LineStart(Line);
  const size_t End = FBuffer->LineEnd(Line);
  int64_t Column = 0;
  // What is left of the view is only counted, never laid out.
  while (Pos < End) {
    size_t Next = Pos;
    const int Width = Cells(Decode(Next), Column);
    if (Column + Width > FirstColumn) break;
    Column += Width;
    Pos = Next;
  }
  struct TCell {
    char32_t C;
    int64_t Column;
    bool Selected;
  };
  std::vector<TCell> Visible;
  const size_t SelFrom = SelectionStart(), SelTo = SelectionEnd();
  while (Pos < End && Column < LastColumn) {
    size_t Next = Pos;
    const char32_t C = Decode(Next);
    Visible.push_back({C, Column, Pos >= SelFrom && Pos < SelTo});
    Column += Cells(C, Column);
    Pos = Next;
  }
  const int64_t Left = horizontalScrollBar()->value() - Margin;
  auto XOf = [&](int64_t At) { return static_cast<qreal>(At * FCellWidth - static_cast<qreal>(Left)); };
  // The selection first, then the text over it. A selected line break shows
  // as a selected cell after the line's end.
  for (size_t i = 0; i < Visible.size(); ++i) {
    if (!Visible[i].Selected) continue;
    const int64_t To = i + 1 < Visible.size() ? Visible[i + 1].Column : Column;
    Painter.fillRect(QRectF(XOf(Visible[i].Column), Top, XOf(To) - XOf(Visible[i].Column), FLineHeight),
                     palette().highlight());
  }
  if (Pos == End && End < FBuffer->Size() && End >= SelFrom && End < SelTo && Column < LastColumn)
    Painter.fillRect(QRectF(XOf(Column), Top, FCellWidth, FLineHeight), palette().highlight());

  const qreal Baseline = Top + FAscent;
  QString Run;
  int64_t RunColumn = 0;
  bool RunSelected = false;
  auto Flush = [&] {
    if (Run.isEmpty()) return;
    Painter.setPen(palette().color(RunSelected ? QPalette::HighlightedText : QPalette::Text));
    Painter.drawText(QPointF(XOf(RunColumn), Baseline), Run);
    Run.clear();
  };
  for (const TCell& Cell : Visible) {
    if (Cell.C >= 0x20 && Cell.C < 0x7F) {
      // Plain ASCII keeps to the cells of a fixed-pitch font: one run.
      if (!Run.isEmpty() && Cell.Selected != RunSelected) Flush();
      if (Run.isEmpty()) RunColumn = Cell.Column, RunSelected = Cell.Selected;
      Run += QChar(static_cast<char16_t>(Cell.C));
      continue;
    }
    Flush();
    if (Cell.C == '\t') continue;
    const QPalette::ColorRole Role = Cell.Selected       ? QPalette::HighlightedText
                                     : IsControl(Cell.C) ? QPalette::PlaceholderText
                                                         : QPalette::Text;
    Painter.setPen(palette().color(Role));
    Painter.drawText(QPointF(XOf(Cell.Column), Baseline), Glyph(Cell.C));
  }
  Flush();
}

void TQtTextView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
}

void TQtTextView::scrollContentsBy(int, int) { viewport()->update(); }

void TQtTextView::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) UpdateMetrics();
}

// Keyboard ----------------------------------------------------------------------

bool TQtTextView::IsEditorShortcut(QKeyEvent* Event) const {
  static const QKeySequence::StandardKey Keys[] = {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                                                   QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste};
  for (auto Key : Keys)
    if (Event->matches(Key)) return true;
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (Mods == Qt::ControlModifier && Event->key() == Qt::Key_Y) return true;
  if (Mods == Qt::NoModifier && IsPrintable(Event->text())) return true;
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
    case Qt::Key_PageDown: return !(Mods & Qt::AltModifier);
    default: return false;
  }
}

bool TQtTextView::event(QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    // Editing keys are ours before any shortcut of the window; the window's
    // own (its menu's) are taken by its filter before they come here.
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (IsEditorShortcut(Key)) {
      Key->accept();
      return true;
    }
  }
  if (Event->type() == QEvent::KeyPress && !FTabChangesFocus) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if ((Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) &&
        !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(Key);
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

void TQtTextView::keyPressEvent(QKeyEvent* Event) {
  if (!FBuffer || !(HandleEditKey(Event) || HandleMoveKey(Event))) {
    Event->ignore();
    return;
  }
  Event->accept();
}

bool TQtTextView::HandleEditKey(QKeyEvent* Event) {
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
    DeleteOrSelection(Ctrl ? WordEdge(FCaret, false) : PreviousPos(FCaret), FCaret);
  } else if (Event->key() == Qt::Key_Delete) {
    DeleteOrSelection(FCaret, Ctrl ? WordEdge(FCaret, true) : NextPos(FCaret));
  } else if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    ReplaceSelection("\n", false);
  } else if (Event->key() == Qt::Key_Tab && !FTabChangesFocus && !Ctrl) {
    ReplaceSelection("\t", true);
  } else if (IsPrintable(Event->text()) && (!Ctrl || (Mods & Qt::AltModifier))) {
    // Ctrl with Alt is AltGr on some keyboards, giving printable text.
    ReplaceSelection(Event->text().toStdString(), true);
  } else {
    return false;
  }
  return true;
}

bool TQtTextView::HandleMoveKey(QKeyEvent* Event) {
  const bool Shift = Event->modifiers() & Qt::ShiftModifier;
  const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
  const size_t Line = FBuffer->LineOf(FCaret);
  const size_t LastLine = FBuffer->LineCount() - 1;
  auto ToLine = [&](size_t Target) {
    if (FGoalColumn < 0) FGoalColumn = ColumnOf(FCaret);
    MoveCaret(PosOfColumn(Target, FGoalColumn), Shift, true);
  };
  const auto Rows = static_cast<size_t>(VisibleRows());
  switch (Event->key()) {
    case Qt::Key_Left:
      if (!Shift && FCaret != FAnchor)
        MoveCaret(SelectionStart(), false);
      else
        MoveCaret(Ctrl ? WordEdge(FCaret, false) : PreviousPos(FCaret), Shift);
      return true;
    case Qt::Key_Right:
      if (!Shift && FCaret != FAnchor)
        MoveCaret(SelectionEnd(), false);
      else
        MoveCaret(Ctrl ? WordEdge(FCaret, true) : NextPos(FCaret), Shift);
      return true;
    case Qt::Key_Up:
      if (Line == 0)
        MoveCaret(0, Shift);
      else
        ToLine(Line - 1);
      return true;
    case Qt::Key_Down:
      if (Line == LastLine)
        MoveCaret(FBuffer->Size(), Shift);
      else
        ToLine(Line + 1);
      return true;
    case Qt::Key_PageUp:
      verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(Rows));
      ToLine(Line > Rows ? Line - Rows : 0);
      return true;
    case Qt::Key_PageDown:
      verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(Rows));
      ToLine(std::min(LastLine, Line + Rows));
      return true;
    case Qt::Key_Home: MoveCaret(Ctrl ? 0 : FBuffer->LineStart(Line), Shift); return true;
    case Qt::Key_End: MoveCaret(Ctrl ? FBuffer->Size() : FBuffer->LineEnd(Line), Shift); return true;
    default: return false;
  }
}

void TQtTextView::inputMethodEvent(QInputMethodEvent* Event) {
  if (FBuffer && !Event->commitString().isEmpty()) ReplaceSelection(ToBufferText(Event->commitString()), true);
  Event->accept();
}

QVariant TQtTextView::inputMethodQuery(Qt::InputMethodQuery Query) const {
  switch (Query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return CaretRect().translated(viewport()->pos());
    case Qt::ImFont: return FTextFont;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(Query);
  }
}

// Mouse and focus ---------------------------------------------------------------

void TQtTextView::mousePressEvent(QMouseEvent* Event) {
  if (!FBuffer) return;
  const size_t Pos = PosAt(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton) {
    MoveCaret(Pos, Event->modifiers() & Qt::ShiftModifier);
    FDragging = true;
  } else if (Event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    MoveCaret(Pos, false);
    const std::string Value = ToBufferText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    if (!Value.empty()) InsertText(Value);
  }
}

void TQtTextView::mouseMoveEvent(QMouseEvent* Event) {
  if (FBuffer && FDragging && (Event->buttons() & Qt::LeftButton)) MoveCaret(PosAt(Event->position().toPoint()), true);
}

void TQtTextView::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  FDragging = false;
  if (FCaret != FAnchor && QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedText()), QClipboard::Selection);
}

void TQtTextView::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (!FBuffer || Event->button() != Qt::LeftButton) return;
  const size_t Pos = PosAt(Event->position().toPoint());
  if (Pos < FBuffer->Size() && IsWordByte(static_cast<unsigned char>(FBuffer->At(Pos)))) {
    FAnchor = WordEdge(Pos + 1, false);
    MoveCaret(WordEdge(Pos, true), true);
  }
}

void TQtTextView::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  RestartBlink();
  viewport()->update();
}

void TQtTextView::focusOutEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusOutEvent(Event);
  FBlink.stop();
  FDragging = false;
  viewport()->update();
}

void TQtTextView::timerEvent(QTimerEvent* Event) {
  if (Event->timerId() != FBlink.timerId()) return QAbstractScrollArea::timerEvent(Event);
  FCaretShown = !FCaretShown;
  viewport()->update(CaretRect());
}
