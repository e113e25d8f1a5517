#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TextBuffer.h"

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

// Bytes of a file to text, in the first of these that fits: UTF-16LE or
// UTF-16BE after their byte-order mark when the rest is well formed (an even
// length, surrogates in pairs); UTF-8, with or without a byte-order mark;
// Windows-1252 for anything else, its five unassigned bytes read as the C1
// controls of the same value. Every line break (LF, CRLF or a lone CR)
// becomes "\n" in the text, with a record where it differs from the first.
// Whatever the bytes, EncodeText of the result gives them back.
TDecodedText DecodeText(std::string_view Bytes);
// The same for bytes it may keep: a UTF-8 file's text is made in the bytes'
// own storage, so that a large file is not held twice.
TDecodedText DecodeFileText(std::string&& Bytes);

// Whether Encoding can hold every character of the UTF-8 Text. UTF-8 takes
// any bytes; the others take only well-formed UTF-8.
bool EncodingHolds(TTextEncoding Encoding, std::string_view Text);

// Text back to bytes in Format: its byte-order mark if it has one, each line
// break as Breaks records it or else in Format's style; but an LF that would
// follow a lone CR is written as CRLF, so that no line is lost when the file
// is read again. Nothing when the encoding can't hold the text: a document
// never changes its encoding silently.
std::optional<std::string> EncodeText(std::string_view Text, const TTextFormat& Format,
                                      const TBreakRecords& Breaks = {});

// The name a user knows an encoding by: "UTF-8", "Windows-1252", "UTF-16LE"...
std::string EncodingName(TTextEncoding Encoding);
