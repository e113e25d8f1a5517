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
#include <vector>

#include "QtEditModel.h"

namespace orvane {

class TTextBuffer;

// How many hex digits the box of a character with no glyph shows.
int BoxDigits(char16_t Code);

// A piece of a line: a line of ordinary length is one piece; a long line is
// cut into pieces of about PieceBytes at grapheme boundaries (wrapped, at
// the start of a row), and only the pieces on screen are ever laid out.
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
  // Characters with no glyph of their own (C1 controls, the line and
  // paragraph separators) hold a blank in the layout, as wide as a box
  // with their hex code, which painting draws over it: index in Span.Text
  // in the layout and code.
  std::vector<std::pair<int, char16_t>> Boxes;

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
  // The font of the hex codes in the boxes of characters with no glyph.
  const QFont& BoxFont() const { return FBoxFont; }
  qreal TabStop() const { return FTabStop; }
  // Wraps at Width when it is above zero.
  void SetWrapWidth(qreal Width);
  bool Wraps() const { return FWrapWidth > 0; }
  qreal WrapWidth() const { return FWrapWidth; }
  // Without wrapping, a right-to-left line narrower than this ends at its
  // right, as a wrapped one does at the wrap width.
  void SetAlignWidth(qreal Width) { FAlignWidth = Width; }
  // Whether Line reads right to left, by its first strong character, as a
  // paragraph of Qt's editor does: its rows align right, its pieces follow
  // its direction.
  bool IsRightToLeft(size_t Line) const;

  // In Line, Removed bytes at Pos became Inserted bytes, no line break
  // among either; the lines after it moved with them.
  void Invalidate(size_t Line, size_t Pos, size_t Removed, size_t Inserted);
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
  // Wrapped, each piece of a long line begins where the previous one found
  // the start of a row, so that rows break as in a layout of the whole line.
  TQtPiece Piece(size_t Line, size_t Index) const;
  // The piece that holds Pos; a cut belongs to the piece it begins.
  TQtPiece PieceAt(size_t Pos) const;
  const TQtLaidPiece& Laid(const TQtPiece& Piece);
  // Rows of a piece: its lines when wrapping, one otherwise.
  int Rows(const TQtPiece& Piece);
  // Without wrapping: where a piece's left edge is, from the left of its
  // line, and the width of the whole line. The pieces of a right-to-left
  // line go from right to left, and a right-to-left line narrower than the
  // align width ends at its right.
  qreal PieceX(const TQtPiece& Piece);
  qreal LineWidth(size_t Line);
  // Without wrapping: the piece of Line under X, from the line's start.
  size_t PieceIndexAtX(size_t Line, qreal X);
  // Wrapped: how many leading pieces of Line begin exactly where a layout
  // of the whole line starts a row (a chain of layouts from the line's
  // start found them). The pieces after them begin at an estimate, at a
  // word boundary, until SettleStep reaches them: each step lays out one
  // piece more of the chain, and says whether the piece's start moved (its
  // layout and the one before it changed). Dropped with the line's layouts,
  // and from an edited piece on.
  size_t ExactPieces(size_t Line) const;
  bool SettleStep(size_t Line);
  // How many layouts were made since the view was made, those that only
  // find where a piece begins included: a paint should cost a screenful.
  uint64_t LayoutsMade() const { return FLayoutsMade; }

 private:
  qreal EstimatedWidth(const TQtPiece& Piece) const;
  size_t NominalCut(size_t Line, size_t Index) const;
  size_t PieceBegin(size_t Line, size_t Index) const;
  size_t NextRowStart(size_t Line, size_t Index, size_t Begin) const;
  // Lays out Laid.Piece, with the composition of an input method if asked.
  void LayOut(TQtLaidPiece& Laid, bool WithPreedit) const;
  // Of a long line without wrapping: the widths of the pieces before Piece
  // in reading order, and its own, measured or estimated.
  qreal Advance(const TQtPiece& Piece) const;
  qreal PieceWidth(const TQtPiece& Piece) const;
  QString Shown(QString Text, std::vector<std::pair<int, char16_t>>& Boxes) const;

  const TQtEditModel& FModel;
  QFont FFont, FBoxFont;
  qreal FBoxDigit = 5, FBlankWidth = 4;
  qreal FLineHeight = 16, FTabStop = 64, FAverageWidth = 7, FWrapWidth = 0, FAlignWidth = 0;
  mutable std::map<size_t, bool> FRightToLeft;  // by line, as found so far
  // Wrapped: where the pieces of long lines begin, by line and piece, as
  // found so far.
  mutable std::map<std::pair<size_t, size_t>, size_t> FRowStarts;
  mutable std::map<size_t, size_t> FExact;  // by line, see ExactPieces
  QString FPreedit;
  size_t FPreeditPos = 0;
  QList<QTextLayout::FormatRange> FPreeditFormats;
  std::map<std::pair<size_t, size_t>, std::unique_ptr<TQtLaidPiece>> FCache;
  // Widths of pieces of long lines measured so far, by line and piece.
  std::map<std::pair<size_t, size_t>, qreal> FWidths;
  mutable uint64_t FLayoutsMade = 0;
};

}  // namespace orvane
