#include "QtLineLayouts.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "TextBuffer.h"

namespace orvane {

namespace {

// Wide enough for a piece of any text on one row.
constexpr qreal UnwrappedWidth = 1'000'000;

// What stands in the layout for a character drawn as a box: a blank that
// never breaks a row, as a character does not.
constexpr char16_t BoxBlank = 0x2007;

bool IsBoxed(char16_t U) { return (U >= 0x80 && U < 0xA0) || U == 0x2028 || U == 0x2029; }

}  // namespace

int BoxDigits(char16_t Code) { return Code > 0xFF ? 4 : 2; }

namespace {}  // namespace

int TQtLaidPiece::IndexOf(size_t Pos) const {
  auto Index = static_cast<int>(Span.IndexOf(Pos));
  if (PreeditAt >= 0 && Index > PreeditAt) Index += static_cast<int>(PreeditLength);
  return Index;
}

size_t TQtLaidPiece::PosOf(int Index) const {
  qsizetype At = Index;
  if (PreeditAt >= 0 && At > PreeditAt) At = std::max(PreeditAt, At - PreeditLength);
  return Span.ByteOf(std::clamp<qsizetype>(At, 0, Span.Text.size()));
}

void TQtLineLayouts::SetFont(const QFont& Value) {
  FFont = Value;
  const QFontMetricsF Metrics(FFont);
  FLineHeight = std::max<qreal>(1, std::ceil(Metrics.height()));
  FTabStop = 8 * Metrics.horizontalAdvance(QLatin1Char(' '));
  FAverageWidth = std::max<qreal>(1, Metrics.averageCharWidth());
  FBoxFont = FFont;
  FBoxFont.setPointSizeF(FFont.pointSizeF() > 0 ? FFont.pointSizeF() * 0.75 : 7);
  if (FFont.pointSizeF() <= 0 && FFont.pixelSize() > 0) FBoxFont.setPixelSize(std::max(6, FFont.pixelSize() * 3 / 4));
  const QFontMetricsF BoxMetrics(FBoxFont);
  FBoxDigit = BoxMetrics.horizontalAdvance(QStringLiteral("0123456789ABCDEF")) / 16;
  FBlankWidth = Metrics.horizontalAdvance(QChar(BoxBlank));
  Clear();
}

void TQtLineLayouts::SetWrapWidth(qreal Width) {
  if (Width == FWrapWidth) return;
  FWrapWidth = std::max<qreal>(0, Width);
  Clear();
}

void TQtLineLayouts::Invalidate(size_t Line, size_t Pos, size_t Removed, size_t Inserted) {
  const auto Moved = [&](size_t At) { return At + Inserted - Removed; };
  const auto Move = [&](TQtLaidPiece& Laid) {
    Laid.Piece.Begin = Moved(Laid.Piece.Begin);
    Laid.Piece.End = Moved(Laid.Piece.End);
    Laid.Span.Begin = Moved(Laid.Span.Begin);
    Laid.Span.End = Moved(Laid.Span.End);
  };
  // The lines after it keep their text, moved by the edit: their rows and
  // layouts move with it.
  for (auto It = FRowStarts.lower_bound({Line + 1, 0}); It != FRowStarts.end(); ++It) It->second = Moved(It->second);
  for (auto It = FCache.lower_bound({Line + 1, 0}); It != FCache.end(); ++It) Move(*It->second);

  const auto LineEnd = [&](auto& Map) { return Map.lower_bound({Line + 1, 0}); };
  const size_t From = PieceAt(Pos).Index;
  // An edit of the first piece may change the line's direction, which all
  // its pieces take.
  if (const auto Known = FRightToLeft.find(Line); From == 0 && Known != FRightToLeft.end()) {
    const bool Was = Known->second;
    FRightToLeft.erase(Known);
    if (IsRightToLeft(Line) != Was) {
      FRowStarts.erase(FRowStarts.lower_bound({Line, 0}), LineEnd(FRowStarts));
      FExact.erase(Line);
      FCache.erase(FCache.lower_bound({Line, 0}), LineEnd(FCache));
      FWidths.erase(FWidths.lower_bound({Line, 0}), LineEnd(FWidths));
      return;
    }
  }
  // Where the piece after the edited one begins hangs on the edited one's
  // rows, and the edited one's own start on the text up to its cut, which
  // the edit may reach: the cut's grapheme looks at the character after
  // it. Past that, as when typing on at the end of a long line, the piece
  // keeps its start.
  constexpr size_t LongestCharacter = 4;
  const bool KeepsStart = From > 0 && Pos >= NominalCut(Line, From) + LongestCharacter;
  const size_t Found = KeepsStart ? From + 1 : From;  // the first start found again
  // The pieces further on begin at a row start of the text they began
  // with, wherever that still lies near their nominal cut, as an estimate
  // until the rows settle there again: typing early in a very long line
  // then lays out only around the caret, not the pieces at the line's end
  // that the scroll bar's range asks for.
  constexpr size_t Drift = PieceBytes / 4;
  const size_t Count = PieceCount(Line);
  for (auto It = FRowStarts.lower_bound({Line, Found}); It != LineEnd(FRowStarts);) {
    const size_t Index = It->first.second;
    bool Kept = false;
    if (Index >= From + 2 && Index < Count && It->second >= Pos + Removed) {
      const size_t Start = Moved(It->second), Cut = NominalCut(Line, Index);
      Kept = Start + Drift >= Cut && Start <= Cut + Drift;
      if (Kept) It->second = Start;
    }
    It = Kept ? std::next(It) : FRowStarts.erase(It);
  }
  if (const auto Exact = FExact.find(Line); Exact != FExact.end() && Exact->second > Found)
    Exact->second = std::max<size_t>(Found, 1);
  // A layout holds the text it was made of, wherever its piece now begins
  // and ends (Laid() finds out): those wholly before the edit stay, those
  // wholly after it move with their text, and those it reaches go.
  for (auto It = FCache.lower_bound({Line, 0}); It != LineEnd(FCache);) {
    TQtLaidPiece& Laid = *It->second;
    if (Laid.Piece.End <= Pos) {
      ++It;
    } else if (Laid.Piece.Begin >= Pos + Removed) {
      Move(Laid);
      ++It;
    } else {
      It = FCache.erase(It);
    }
  }
  FWidths.erase(FWidths.lower_bound({Line, From}), LineEnd(FWidths));
}

void TQtLineLayouts::Clear() {
  FCache.clear();
  FRowStarts.clear();
  FExact.clear();
  FWidths.clear();
  FRightToLeft.clear();
}

void TQtLineLayouts::KeepOnly(size_t First, size_t Last) {
  FCache.erase(FCache.begin(), FCache.lower_bound({First, 0}));
  FCache.erase(FCache.lower_bound({Last + 1, 0}), FCache.end());
  FRowStarts.erase(FRowStarts.begin(), FRowStarts.lower_bound({First, 0}));
  FRowStarts.erase(FRowStarts.lower_bound({Last + 1, 0}), FRowStarts.end());
  FExact.erase(FExact.begin(), FExact.lower_bound(First));
  FExact.erase(FExact.upper_bound(Last), FExact.end());
  FRightToLeft.erase(FRightToLeft.begin(), FRightToLeft.lower_bound(First));
  FRightToLeft.erase(FRightToLeft.upper_bound(Last), FRightToLeft.end());
}

bool TQtLineLayouts::IsRightToLeft(size_t Line) const {
  const auto Found = FRightToLeft.find(Line);
  if (Found != FRightToLeft.end()) return Found->second;
  // The first piece's text as first cut: where a wrapped one ends hangs on
  // its layout, which takes this direction.
  const size_t Start = FModel.Buffer()->LineStart(Line);
  const size_t End = PieceCount(Line) > 1 ? NominalCut(Line, 1) : FModel.Buffer()->LineEnd(Line);
  const bool Value = MakeTextSpan(*FModel.Buffer(), Start, End).Text.isRightToLeft();
  FRightToLeft[Line] = Value;
  return Value;
}

void TQtLineLayouts::SetPreedit(size_t Pos, const QString& Text, const QList<QTextLayout::FormatRange>& Formats) {
  const TTextBuffer* Buffer = FModel.Buffer();
  if (!Buffer) return;
  if (!FPreedit.isEmpty()) FCache.erase({Buffer->LineOf(FPreeditPos), PieceAt(FPreeditPos).Index});
  FPreedit = Text;
  FPreeditPos = Pos;
  FPreeditFormats = Formats;
  if (!FPreedit.isEmpty()) FCache.erase({Buffer->LineOf(Pos), PieceAt(Pos).Index});
}

size_t TQtLineLayouts::PieceCount(size_t Line) const {
  const TTextBuffer& Buffer = *FModel.Buffer();
  const size_t Length = Buffer.LineEnd(Line) - Buffer.LineStart(Line);
  return std::max<size_t>(1, (Length + PieceBytes - 1) / PieceBytes);
}

size_t TQtLineLayouts::NominalCut(size_t Line, size_t Index) const {
  const TTextBuffer& Buffer = *FModel.Buffer();
  const size_t Start = Buffer.LineStart(Line), End = Buffer.LineEnd(Line);
  const size_t Nominal = Start + Index * PieceBytes;
  if (Index == 0) return Start;
  // A cut moves on to the next grapheme boundary; between two ASCII bytes
  // there always is one.
  if (Nominal >= End) return End;
  if (static_cast<unsigned char>(Buffer.At(Nominal)) < 0x80 &&
      static_cast<unsigned char>(Buffer.At(Nominal - 1)) < 0x80 && Buffer.At(Nominal - 1) != '\r')
    return Nominal;
  return FModel.IsGraphemeBoundary(Nominal) ? Nominal : std::min(End, FModel.NextGrapheme(Nominal));
}

// Wrapped, a piece begins where the previous one, laid out up to the
// nominal cut, begins its last row: the rows then break where a layout of
// the whole line would. The chain reaches back a few pieces at most; past
// that it starts from an estimate, at a blank before the nominal cut, so
// that a key far into a very long line lays out a few pieces only. The
// pieces of a chain from the line's start are exact; the others hold until
// SettleStep, from idle time, reaches them.
size_t TQtLineLayouts::PieceBegin(size_t Line, size_t Index) const {
  const size_t Cut = NominalCut(Line, Index);
  if (Index == 0 || !Wraps()) return Cut;
  const auto Known = FRowStarts.find({Line, Index});
  if (Known != FRowStarts.end()) return Known->second;
  constexpr size_t Reach = 4;
  const size_t Exact = ExactPieces(Line);
  size_t From = Index - 1;
  while (From > 0 && Index - From < Reach && From >= Exact && !FRowStarts.count({Line, From})) --From;
  size_t Begin = 0;
  if (From == 0) {
    Begin = FModel.Buffer()->LineStart(Line);
  } else if (const auto Found = FRowStarts.find({Line, From}); Found != FRowStarts.end()) {
    Begin = Found->second;
  } else {
    const TTextBuffer& Buffer = *FModel.Buffer();
    const size_t Nominal = NominalCut(Line, From), Floor = Nominal > 256 ? Nominal - 256 : 0;
    Begin = Nominal;
    for (size_t Pos = Nominal; Pos > Floor && Pos > Buffer.LineStart(Line); --Pos)
      if (Buffer.At(Pos - 1) == ' ') {
        Begin = Pos;
        break;
      }
    FRowStarts[{Line, From}] = Begin;
  }
  for (size_t Next = From + 1; Next <= Index; ++Next) {
    Begin = NextRowStart(Line, Next, Begin);
    FRowStarts[{Line, Next}] = Begin;
    if (Next == ExactPieces(Line) && From < Exact) FExact[Line] = Next + 1;
  }
  return Begin;
}

// Where piece Index begins when the piece before it begins at Begin: the
// start of that piece's last row, laid out up to Index's nominal cut.
size_t TQtLineLayouts::NextRowStart(size_t Line, size_t Index, size_t Begin) const {
  const size_t Cut = NominalCut(Line, Index);
  TQtLaidPiece Probe;
  Probe.Piece = {Line, Index - 1, Begin, Cut};
  LayOut(Probe, false);
  if (Probe.Layout.lineCount() > 1) {
    const size_t Last = Probe.PosOf(Probe.Layout.lineAt(Probe.Layout.lineCount() - 1).textStart());
    if (Last > Begin) return Last;
  }
  return Cut;
}

size_t TQtLineLayouts::ExactPieces(size_t Line) const {
  if (!Wraps()) return PieceCount(Line);
  const auto Found = FExact.find(Line);
  return Found != FExact.end() ? Found->second : 1;
}

bool TQtLineLayouts::SettleStep(size_t Line) {
  const size_t Exact = ExactPieces(Line);
  if (Exact >= PieceCount(Line)) return false;
  const size_t Begin = Exact == 1 ? FModel.Buffer()->LineStart(Line) : FRowStarts.at({Line, Exact - 1});
  const size_t Start = NextRowStart(Line, Exact, Begin);
  FExact[Line] = Exact + 1;
  const auto [Entry, Added] = FRowStarts.try_emplace({Line, Exact}, Start);
  if (Added || Entry->second == Start) return false;
  Entry->second = Start;
  FCache.erase({Line, Exact - 1});
  FCache.erase({Line, Exact});
  return true;
}

TQtPiece TQtLineLayouts::Piece(size_t Line, size_t Index) const {
  const size_t End = FModel.Buffer()->LineEnd(Line);
  const size_t Count = PieceCount(Line);
  Index = std::min(Index, Count - 1);
  TQtPiece Piece;
  Piece.Line = Line;
  Piece.Index = Index;
  Piece.Begin = PieceBegin(Line, Index);
  Piece.End = Index + 1 == Count ? End : PieceBegin(Line, Index + 1);
  return Piece;
}

TQtPiece TQtLineLayouts::PieceAt(size_t Pos) const {
  const TTextBuffer& Buffer = *FModel.Buffer();
  const size_t Line = Buffer.LineOf(Pos);
  const size_t Count = PieceCount(Line);
  size_t Index = std::min((Pos - Buffer.LineStart(Line)) / PieceBytes, Count - 1);
  TQtPiece Found = Piece(Line, Index);
  if (Pos < Found.Begin && Index > 0)
    Found = Piece(Line, Index - 1);
  else if (Pos >= Found.End && Index + 1 < Count)
    Found = Piece(Line, Index + 1);
  return Found;
}

QString TQtLineLayouts::Shown(QString Text, std::vector<std::pair<int, char16_t>>& Boxes) const {
  // Control characters as their pictures, and those with none (nor a
  // glyph) as boxes, one for one, so that indexes stay those of the text.
  // Qt would end a row at a line or paragraph separator: here it is a
  // character of the line like any other.
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t U = Text[i].unicode();
    if (U < 0x20 && U != '\t') {
      Text[i] = QChar(static_cast<char16_t>(0x2400 + U));
    } else if (U == 0x7F) {
      Text[i] = QChar(static_cast<char16_t>(0x2421));
    } else if (IsBoxed(U)) {
      Text[i] = QChar(BoxBlank);
      Boxes.emplace_back(static_cast<int>(i), U);
    }
  }
  return Text;
}

const TQtLaidPiece& TQtLineLayouts::Laid(const TQtPiece& Piece) {
  auto& Slot = FCache[{Piece.Line, Piece.Index}];
  if (Slot && Slot->Piece.Begin == Piece.Begin && Slot->Piece.End == Piece.End) return *Slot;
  Slot = std::make_unique<TQtLaidPiece>();
  TQtLaidPiece& Laid = *Slot;
  Laid.Piece = Piece;
  LayOut(Laid, true);
  if (!Wraps() && PieceCount(Piece.Line) > 1 && Laid.Layout.lineCount() > 0)
    FWidths[{Piece.Line, Piece.Index}] = Laid.Layout.lineAt(0).naturalTextWidth();
  return Laid;
}

void TQtLineLayouts::LayOut(TQtLaidPiece& Laid, bool WithPreedit) const {
  ++FLayoutsMade;
  const TQtPiece& Piece = Laid.Piece;
  Laid.Span = MakeTextSpan(*FModel.Buffer(), Piece.Begin, Piece.End);
  QTextLayout& Layout = Laid.Layout;
  Layout.setText(Shown(Laid.Span.Text, Laid.Boxes));
  Layout.setFont(FFont);
  Layout.setCacheEnabled(true);
  QTextOption Option;
  Option.setTabStopDistance(FTabStop);
  // Every piece takes its line's direction; wrapped, a right-to-left line's
  // rows align right, as in Qt's editor. Unwrapped, the row starts at the
  // layout's left and PieceX moves it.
  const bool RightToLeft = IsRightToLeft(Piece.Line);
  Option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  Option.setWrapMode(Wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  Option.setAlignment((Wraps() && RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
  Layout.setTextOption(Option);
  if (WithPreedit && !FPreedit.isEmpty() && FPreeditPos >= Piece.Begin && FPreeditPos <= Piece.End &&
      PieceAt(FPreeditPos).Index == Piece.Index && FModel.Buffer()->LineOf(FPreeditPos) == Piece.Line) {
    Laid.PreeditAt = Laid.Span.IndexOf(FPreeditPos);
    Laid.PreeditLength = FPreedit.size();
    Layout.setPreeditArea(static_cast<int>(Laid.PreeditAt), FPreedit);
  }
  QList<QTextLayout::FormatRange> Formats;
  if (Laid.PreeditAt >= 0) {
    Formats = FPreeditFormats;
    for (auto& Range : Formats) Range.start += static_cast<int>(Laid.PreeditAt);
  }
  for (auto& [Index, Code] : Laid.Boxes) {
    // A composition before the character moves it on.
    if (Laid.PreeditAt >= 0 && Index >= Laid.PreeditAt) Index += static_cast<int>(Laid.PreeditLength);
    // The blank widened to its box: the digits and a margin on each side.
    QTextLayout::FormatRange Range;
    Range.start = Index;
    Range.length = 1;
    Range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    Range.format.setFontLetterSpacing(std::max<qreal>(0, BoxDigits(Code) * FBoxDigit + 4 - FBlankWidth));
    Formats << Range;
  }
  if (!Formats.isEmpty()) Layout.setFormats(Formats);
  Layout.beginLayout();
  qreal Y = 0;
  for (QTextLine Line = Layout.createLine(); Line.isValid(); Line = Layout.createLine()) {
    Line.setLineWidth(Wraps() ? FWrapWidth : UnwrappedWidth);
    Line.setPosition(QPointF(0, Y));
    Y += FLineHeight;
  }
  Layout.endLayout();
}

int TQtLineLayouts::Rows(const TQtPiece& Piece) {
  if (!Wraps() && PieceCount(Piece.Line) > 1) return 1;
  return std::max(1, Laid(Piece).Layout.lineCount());
}

qreal TQtLineLayouts::EstimatedWidth(const TQtPiece& Piece) const {
  return static_cast<qreal>(Piece.End - Piece.Begin) * FAverageWidth;
}

// Pieces count at their width once laid out and at their nominal bytes at
// the average width before, so that they need never be cut or laid out;
// only the measured ones are visited. This is where a piece begins from
// the line's start, in the line's reading order.
qreal TQtLineLayouts::Advance(const TQtPiece& Piece) const {
  if (Piece.Index == 0) return 0;
  const qreal Nominal = static_cast<qreal>(PieceBytes) * FAverageWidth;
  qreal X = static_cast<qreal>(Piece.Index) * Nominal;
  for (auto It = FWidths.lower_bound({Piece.Line, 0});
       It != FWidths.end() && It->first.first == Piece.Line && It->first.second < Piece.Index; ++It)
    X += It->second - Nominal;
  return X;
}

qreal TQtLineLayouts::PieceWidth(const TQtPiece& Piece) const {
  const auto Measured = FWidths.find({Piece.Line, Piece.Index});
  if (Measured != FWidths.end()) return Measured->second;
  if (Piece.Index + 1 == PieceCount(Piece.Line)) return EstimatedWidth(Piece);
  return static_cast<qreal>(PieceBytes) * FAverageWidth;
}

// A right-to-left line runs its pieces from its right end leftwards, the
// first one rightmost: a piece begins where the pieces after it, to its
// left, end. Laying out a piece then moves only those to its right.
qreal TQtLineLayouts::PieceX(const TQtPiece& Piece) {
  if (Wraps()) return 0;
  const bool RightToLeft = IsRightToLeft(Piece.Line);
  if (PieceCount(Piece.Line) == 1) return RightToLeft ? std::max<qreal>(0, FAlignWidth - LineWidth(Piece.Line)) : 0;
  if (!RightToLeft) return Advance(Piece);
  const qreal Width = LineWidth(Piece.Line);
  return std::max<qreal>(0, FAlignWidth - Width) + Width - Advance(Piece) - PieceWidth(Piece);
}

size_t TQtLineLayouts::PieceIndexAtX(size_t Line, qreal X) {
  const size_t Count = PieceCount(Line);
  if (Wraps() || Count == 1) return 0;
  if (IsRightToLeft(Line)) {
    // Mirrored: the distance from the line's right end.
    const qreal Width = LineWidth(Line);
    X = std::max<qreal>(0, FAlignWidth - Width) + Width - X;
  }
  const qreal Nominal = static_cast<qreal>(PieceBytes) * FAverageWidth;
  qreal Shift = 0;  // what the measured pieces so far add to the nominal x
  for (auto It = FWidths.lower_bound({Line, 0}); It != FWidths.end() && It->first.first == Line; ++It) {
    const qreal Start = static_cast<qreal>(It->first.second) * Nominal + Shift;
    if (X < Start) break;
    if (X < Start + It->second) return It->first.second;
    Shift += It->second - Nominal;
  }
  const qreal Index = std::floor((X - Shift) / Nominal);
  return static_cast<size_t>(std::clamp<qreal>(Index, 0, static_cast<qreal>(Count - 1)));
}

qreal TQtLineLayouts::LineWidth(size_t Line) {
  const size_t Count = PieceCount(Line);
  const TQtPiece Last = Piece(Line, Count - 1);
  if (Count == 1) {
    const QTextLayout& Layout = Laid(Last).Layout;
    qreal Width = 0;
    // Blanks at the end count: a line of tabs is as wide as they are.
    for (int i = 0; i < Layout.lineCount(); ++i) {
      const QTextLine Row = Layout.lineAt(i);
      Width = std::max({Width, Row.naturalTextWidth(), Row.cursorToX(Row.textStart() + Row.textLength())});
    }
    return Width;
  }
  return Advance(Last) + PieceWidth(Last);
}

}  // namespace orvane
