#pragma once

// Internal to the Qt backend.

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include "QtEditModel.h"

namespace orvane {

class TTextBuffer;

// A piece of a line: a line of ordinary length is one piece; a long line is
// cut into pieces of about PieceBytes at grapheme boundaries, and only the
// pieces on screen are ever laid out.
struct TQtPiece {
  size_t Line = 0, Index = 0;
  size_t Begin = 0, End = 0;  // bytes of the buffer
};

// One piece laid out by Qt's text engine, with the map from its characters
// back to the buffer, and the input method's text in composition when the
// caret is in it.
struct TQtLaidPiece {
  TQtPiece Piece;
  TQtTextSpan Span;
  QTextLayout Layout;
  qsizetype PreeditAt = -1;  // where the composition sits in Span.Text, or -1
  qsizetype PreeditLength = 0;

  // A buffer position to the layout's index and back; the composition sits
  // between the two characters around it.
  int IndexOf(size_t Pos) const;
  size_t PosOf(int Index) const;
};

// The view's layouts of the lines it shows, cached per piece until the text
// of that line changes. In wrap mode each piece lays out as rows of the
// wrap width; otherwise a piece is one row, and the pieces of a long line
// sit one after the other, those never laid out counted at the font's
// average width so that nothing left of the screen is laid out.
class TQtLineLayouts {
 public:
  static constexpr size_t PieceBytes = 4096;

  explicit TQtLineLayouts(const TQtEditModel& Model) : FModel(Model) {}

  void SetFont(const QFont& Value);
  const QFont& Font() const { return FFont; }
  qreal LineHeight() const { return FLineHeight; }
  qreal TabStop() const { return FTabStop; }
  // Wraps at Width when it is above zero.
  void SetWrapWidth(qreal Width);
  bool Wraps() const { return FWrapWidth > 0; }
  qreal WrapWidth() const { return FWrapWidth; }

  // The text of Line changed at Pos and after, its line breaks unchanged.
  void Invalidate(size_t Line, size_t Pos);
  // Lines came or went: nothing cached holds.
  void Clear();
  // Drops the layouts of lines outside [First, Last], so that the cache
  // holds what is near the screen.
  void KeepOnly(size_t First, size_t Last);
  // The composition of an input method at Pos (empty for none).
  void SetPreedit(size_t Pos, const QString& Text, const QList<QTextLayout::FormatRange>& Formats);
  const QString& Preedit() const { return FPreedit; }
  size_t PreeditPos() const { return FPreeditPos; }

  size_t PieceCount(size_t Line) const;
  TQtPiece Piece(size_t Line, size_t Index) const;
  // The piece that holds Pos; a cut belongs to the piece it begins.
  TQtPiece PieceAt(size_t Pos) const;
  const TQtLaidPiece& Laid(const TQtPiece& Piece);
  // Rows of a piece: its lines when wrapping, one otherwise.
  int Rows(const TQtPiece& Piece);
  // Without wrapping: where a piece begins, from its line's start, and the
  // width of the whole line.
  qreal PieceX(const TQtPiece& Piece);
  qreal LineWidth(size_t Line);
  // Without wrapping: the piece of Line under X, from the line's start.
  size_t PieceIndexAtX(size_t Line, qreal X);
  // How many layouts were made since the view was made: a paint should
  // cost a screenful.
  uint64_t LayoutsMade() const { return FLayoutsMade; }

 private:
  qreal EstimatedWidth(const TQtPiece& Piece) const;
  QString Shown(QString Text) const;

  const TQtEditModel& FModel;
  QFont FFont;
  qreal FLineHeight = 16, FTabStop = 64, FAverageWidth = 7, FWrapWidth = 0;
  QString FPreedit;
  size_t FPreeditPos = 0;
  QList<QTextLayout::FormatRange> FPreeditFormats;
  std::map<std::pair<size_t, size_t>, std::unique_ptr<TQtLaidPiece>> FCache;
  // Widths of pieces of long lines measured so far, by line and piece.
  std::map<std::pair<size_t, size_t>, qreal> FWidths;
  uint64_t FLayoutsMade = 0;
};

}  // namespace orvane
