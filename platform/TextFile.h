#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TextBuffer.h"

namespace orvane {

// The encodings a document is read in and written back in. A UTF-16 file
// always carries its byte-order mark: without one it isn't taken as UTF-16.
enum class TTextEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

// How a document's bytes were written, so that a save can write them back:
// the encoding, its byte-order mark, and the document's line-break style
// (that of its first line break, LF when it has none).
struct TTextFormat {
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool ByteOrderMark = false;
  TLineBreak LineBreak = TLineBreak::LF;
  bool operator==(const TTextFormat&) const = default;
};

struct TDecodedText {
  std::string Text;  // UTF-8, lines separated by "\n"; NUL bytes kept
  TTextFormat Format;
  TBreakRecords Breaks;  // the line breaks that differ from Format.LineBreak
};

// The size of the blocks a file is read, decoded and encoded in: small
// enough that a block is a few milliseconds of work.
constexpr size_t TextBlockSize = 4u << 20;

// Where a loader's bytes come from, block by block; read again from the
// start when the first guess of the encoding proves wrong.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Up to Length bytes into Into; 0 only at the end.
  virtual size_t Read(char* Into, size_t Length) = 0;
  virtual void Rewind() = 0;
  // How many bytes there are likely to be (0 when not known), for the
  // progress shown and the room made at once.
  virtual uint64_t SizeHint() const { return 0; }
};

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::string_view Bytes) : FBytes(Bytes) {}
  size_t Read(char* Into, size_t Length) override;
  void Rewind() override { FAt = 0; }
  uint64_t SizeHint() const override { return FBytes.size(); }

 private:
  std::string_view FBytes;
  size_t FAt = 0;
};

// Bytes to a document, a block at a time, as DecodeText describes: each
// block is checked, decoded, its line breaks made "\n" and its lines indexed
// into a buffer of its own, which holds the text once. A UTF-8 file is read
// straight into the buffer and made text where it lies. The encoding is a
// guess until the end: UTF-8 (or UTF-16 after its byte-order mark) until a
// byte proves otherwise, and then the source is read again from its start
// as Windows-1252.
class TTextLoader {
 public:
  explicit TTextLoader(TByteSource& Source, size_t BlockSize = TextBlockSize);
  // Reads and decodes the next block; false once the text is complete.
  bool Step();
  // How much of the source is read, from 0 to 1.
  double Progress() const;
  // The document, once Step has returned false.
  TTextBuffer TakeBuffer() { return std::move(FBuffer); }
  const TTextFormat& Format() const { return FFormat; }

 private:
  enum class TMode { Start, Utf8, Decoded, Done };
  void Begin();
  bool StepUtf8();
  bool StepDecoded();
  void Restart();
  size_t ReadSize() const;
  size_t ReadBlock(char* Into, size_t Length);
  size_t DecodeRaw(char* Out, bool AtEnd, bool& Invalid);
  void Normalise(char* Text, size_t Length, bool AtEnd);
  void Finish();

  TByteSource& FSource;
  size_t FBlockSize;
  TMode FMode = TMode::Start;
  TTextBuffer FBuffer;
  TTextFormat FFormat;
  size_t FCarried = 0;  // text bytes in the buffer's room, not yet taken
  std::string FRaw;     // a block of a file that is not UTF-8, and what was cut off its end
  bool FStyleKnown = false;
  TBreakRecords FBreaks;
  uint64_t FRead = 0;
};

// A document back to bytes, a block at a time, as EncodeText describes; the
// text of a plain UTF-8 file comes out as it lies in the buffer, uncopied
// where a block of it lies in one piece, joined up to a block where not (a
// write of a few large blocks costs far less than the copy).
class TTextEncoder {
 public:
  TTextEncoder(const TTextBuffer& Buffer, const TTextFormat& Format, size_t BlockSize = TextBlockSize);
  TTextEncoder(std::string_view Text, const TTextFormat& Format, const TBreakRecords& Breaks,
               size_t BlockSize = TextBlockSize);
  // The next block of bytes, empty at the end; no value when the encoding
  // can't hold the text. Valid until the next call.
  std::optional<std::string_view> Next();
  double Progress() const;

 private:
  std::string_view NextPiece();
  void Expand(std::string_view In);
  bool Transcode(std::string_view In, bool AtEnd);

  // The text: a buffer's, read piece by piece, or a string's.
  const TTextBuffer* FBuffer = nullptr;
  std::string_view FText;
  TScratchBytes FGathered;  // a buffer's pieces joined up to a block
  size_t FDone = 0, FTotal = 0;
  TTextFormat FFormat;
  const TBreakRecords& FBreaks;
  size_t FBlockSize;
  size_t FLine = 0, FRecord = 0;
  bool FStarted = false, FLastWasCr = false, FEnded = false;
  TScratchBytes FExpanded;
  std::string FOut, FCut;
};

// Bytes of a file to text, in the first of these that fits: UTF-16LE or
// UTF-16BE after their byte-order mark when the rest is well formed (an even
// length, surrogates in pairs); UTF-8, with or without a byte-order mark;
// Windows-1252 for anything else, its five unassigned bytes read as the C1
// controls of the same value. Every line break (LF, CRLF or a lone CR)
// becomes "\n" in the text, with a record where it differs from the first.
// Whatever the bytes, EncodeText of the result gives them back.
TDecodedText DecodeText(std::string_view Bytes, size_t BlockSize = TextBlockSize);

// Whether Encoding can hold every character of the UTF-8 Text. UTF-8 takes
// any bytes; the others take only well-formed UTF-8.
bool EncodingHolds(TTextEncoding Encoding, std::string_view Text);
bool EncodingHolds(TTextEncoding Encoding, const TTextBuffer& Buffer);

// Text back to bytes in Format: its byte-order mark if it has one, each line
// break as Breaks records it or else in Format's style; but an LF that would
// follow a lone CR is written as CRLF, so that no line is lost when the file
// is read again. Nothing when the encoding can't hold the text: a document
// never changes its encoding silently.
std::optional<std::string> EncodeText(std::string_view Text, const TTextFormat& Format,
                                      const TBreakRecords& Breaks = {}, size_t BlockSize = TextBlockSize);

// The name a user knows an encoding by: "UTF-8", "Windows-1252", "UTF-16LE"...
std::string EncodingName(TTextEncoding Encoding);

}  // namespace orvane
