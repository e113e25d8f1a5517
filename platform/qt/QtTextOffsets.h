#pragma once

// Internal to the Qt backend. Qt Core only.

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane {

class TTextBuffer;

// Character offsets (UTF-16 units, as Qt's accessibility counts them) of
// byte positions in a document of any size. Counted once, on first use,
// into marks every MarkBytes; after that each edit moves the marks after it,
// so that no offset is ever recounted from the start.
class TQtTextOffsets {
 public:
  static constexpr size_t MarkBytes = 64 * 1024;

  // The text was replaced as a whole: nothing is counted until asked.
  void Reset(const TTextBuffer* Buffer);
  // At Pos, the text Removed became Inserted bytes.
  void Changed(size_t Pos, std::string_view Removed, size_t Inserted);

  size_t OffsetOf(size_t Pos) const;
  // The position of Offset; inside a surrogate pair, of its code point.
  size_t PosOf(size_t Offset) const;
  size_t Length() const;

 private:
  struct TMark {
    size_t Pos, Offset;
  };
  void Count() const;
  // Marks for [From, To), which begins at Offset; returns the offset at To.
  size_t MarkRange(size_t From, size_t To, size_t Offset, std::vector<TMark>& Marks) const;
  size_t CountRange(size_t From, size_t To) const;

  const TTextBuffer* FBuffer = nullptr;  // not owned: the view's
  mutable std::vector<TMark> FMarks;     // from {0, 0}, in order; empty until counted
  mutable size_t FLength = 0;
};

}  // namespace orvane
