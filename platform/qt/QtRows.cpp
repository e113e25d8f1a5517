#include "QtRows.h"

#include <QTextLayout>

#include <algorithm>

#include "TextBuffer.h"

namespace orvane {

TQtRow TQtRows::RowOfPiece(const TQtPiece& Piece, int Row) const {
  if (FLayouts.Wraps()) return {Piece.Line, Piece.Index, Row};
  return {Piece.Line, 0, Piece.Index == 0 ? Row : 0};
}

bool TQtRows::StepRow(TQtRow& Row, int Direction) {
  const bool Wrap = FLayouts.Wraps();
  const size_t Pieces = FLayouts.PieceCount(Row.Line);
  const bool ByPiece = Wrap || Pieces == 1;
  if (Direction > 0) {
    if (ByPiece && Row.Row + 1 < FLayouts.Rows(FLayouts.Piece(Row.Line, Row.Piece))) {
      ++Row.Row;
      return true;
    }
    if (Wrap && Row.Piece + 1 < Pieces) {
      Row = {Row.Line, Row.Piece + 1, 0};
      return true;
    }
    if (Row.Line + 1 >= FLineCount) return false;
    Row = {Row.Line + 1, 0, 0};
    return true;
  }
  if (Row.Row > 0) {
    --Row.Row;
    return true;
  }
  if (Wrap && Row.Piece > 0) {
    const TQtPiece Piece = FLayouts.Piece(Row.Line, Row.Piece - 1);
    Row = {Row.Line, Row.Piece - 1, FLayouts.Rows(Piece) - 1};
    return true;
  }
  if (Row.Line == 0) return false;
  const size_t Line = Row.Line - 1;
  const size_t Last = FLayouts.PieceCount(Line) - 1;
  if (Wrap || Last == 0)
    Row = {Line, Wrap ? Last : 0, FLayouts.Rows(FLayouts.Piece(Line, Last)) - 1};
  else
    Row = {Line, 0, 0};
  return true;
}

TQtSpot TQtRows::SpotOf(size_t Pos, std::optional<int> PreeditCursor) {
  const TQtPiece Piece = FLayouts.PieceAt(Pos);
  const TQtLaidPiece& Laid = FLayouts.Laid(Piece);
  int Index = Laid.IndexOf(Pos);
  if (PreeditCursor && Laid.PreeditAt >= 0 && FLayouts.PreeditPos() == Pos)
    Index = static_cast<int>(Laid.PreeditAt) + std::clamp(*PreeditCursor, 0, static_cast<int>(Laid.PreeditLength));
  QTextLine Line = Laid.Layout.lineForTextPosition(Index);
  if (!Line.isValid()) Line = Laid.Layout.lineAt(std::max(0, Laid.Layout.lineCount() - 1));
  if (!Line.isValid()) return {RowOfPiece(Piece, 0), FLayouts.PieceX(Piece)};
  return {RowOfPiece(Piece, Line.lineNumber()), FLayouts.PieceX(Piece) + Line.cursorToX(Index)};
}

size_t TQtRows::PosAt(const TQtRow& Row, qreal X) {
  const size_t Index = FLayouts.Wraps() ? Row.Piece : FLayouts.PieceIndexAtX(Row.Line, X);
  const TQtPiece Piece = FLayouts.Piece(Row.Line, Index);
  const TQtLaidPiece& Laid = FLayouts.Laid(Piece);
  const QTextLine Line = Laid.Layout.lineAt(std::clamp(Row.Row, 0, std::max(0, Laid.Layout.lineCount() - 1)));
  if (!Line.isValid()) return Piece.Begin;
  // Qt's engine may answer with a position of the row before or after: the
  // last one of the row before, past the right end of a right-to-left row
  // that starts after a run of the other direction; the first one of the
  // row after, past the left end of a right-to-left row. The caret would
  // skip a row or go back one; it stays in the row, as in a left-to-right
  // one.
  const int At = std::max(Line.xToCursor(X - FLayouts.PieceX(Piece)), Line.textStart());
  return std::min(Laid.PosOf(At), RowEnd(Row));
}

size_t TQtRows::RowStart(const TQtRow& Row) {
  const TQtPiece Piece = FLayouts.Piece(Row.Line, Row.Piece);
  if (!FLayouts.Wraps() && FLayouts.PieceCount(Row.Line) > 1) return Piece.Begin;
  const TQtLaidPiece& Laid = FLayouts.Laid(Piece);
  const QTextLine Line = Laid.Layout.lineAt(Row.Row);
  return Line.isValid() ? Laid.PosOf(Line.textStart()) : Piece.Begin;
}

size_t TQtRows::RowEnd(const TQtRow& Row) {
  const size_t LineEnd = FModel.Buffer()->LineEnd(Row.Line);
  if (!FLayouts.Wraps() && FLayouts.PieceCount(Row.Line) > 1) return LineEnd;
  const TQtPiece Piece = FLayouts.Piece(Row.Line, Row.Piece);
  const TQtLaidPiece& Laid = FLayouts.Laid(Piece);
  const QTextLine Line = Laid.Layout.lineAt(Row.Row);
  if (!Line.isValid()) return Piece.End;
  const int End = Line.textStart() + Line.textLength();
  size_t Pos = Laid.PosOf(End);
  if (Pos >= LineEnd) return LineEnd;
  // Before the blank a row was broken at, as Qt's editor; and before the
  // cut of a long line's piece, whose position shows on the next row.
  if (End > 0 && End <= Laid.Span.Text.size() && Laid.Span.Text[End - 1].isSpace()) return Laid.PosOf(End - 1);
  return Pos == Piece.End ? FModel.PreviousGrapheme(Pos) : Pos;
}

}  // namespace orvane
