#pragma once

// Internal to the Qt backend.

#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <optional>

#include "QtEditModel.h"
#include "QtLineLayouts.h"

namespace orvane {

// A row on screen: a line, a piece of it, a row of that piece when
// wrapping. Without wrapping the pieces of a line share its one row.
struct TQtRow {
  size_t Line = 0, Piece = 0;
  int Row = 0;
  auto operator<=>(const TQtRow&) const = default;
};

// Where a position shows: its row and its x from the row's left.
struct TQtSpot {
  TQtRow Row;
  qreal X = 0;
};

// The rows the view's lines make, as the line layouts lay them out: where a
// row begins and ends, the position at an x of a row, where a position
// shows, and the steps from a row to the next and the previous one. Rows
// wrap when the layouts do.
class TQtRows {
 public:
  TQtRows(TQtLineLayouts& Layouts, const TQtEditModel& Model) : FLayouts(Layouts), FModel(Model) {}

  // The lines as the view last heard of them.
  size_t LineCount() const { return FLineCount; }
  void SetLineCount(size_t Value) { FLineCount = Value; }

  // Moves Row one row down (Direction > 0) or up; false at the first or
  // the last row, where Row stays.
  bool StepRow(TQtRow& Row, int Direction);
  // With PreeditCursor, a position where the input method's composition
  // sits shows at that cursor inside the composition.
  TQtSpot SpotOf(size_t Pos, std::optional<int> PreeditCursor = std::nullopt);
  size_t PosAt(const TQtRow& Row, qreal X);
  size_t RowStart(const TQtRow& Row);
  size_t RowEnd(const TQtRow& Row);

 private:
  TQtRow RowOfPiece(const TQtPiece& Piece, int Row) const;

  TQtLineLayouts& FLayouts;
  const TQtEditModel& FModel;
  size_t FLineCount = 1;
};

}  // namespace orvane
