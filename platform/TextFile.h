#pragma once

#include <string>
#include <string_view>

enum class TLineBreak { LF, CRLF, CR };
enum class TTextEncoding { Utf8, Latin1 };

// How a document's bytes were written, so that a save can write them back.
struct TTextFormat {
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool ByteOrderMark = false;
  TLineBreak LineBreak = TLineBreak::LF;
  bool operator==(const TTextFormat&) const = default;
};

struct TDecodedText {
  std::string Text;  // UTF-8, lines separated by "\n"; NUL bytes kept
  TTextFormat Format;
};

// Bytes of a file to text. Valid UTF-8 (with or without a byte-order mark)
// is taken as it is; anything else as Latin-1. The first line break found
// (CRLF, LF or a lone CR) is the document's style; every line break becomes
// "\n" in the text.
TDecodedText DecodeText(std::string_view Bytes);
// The same for bytes it may keep: a UTF-8 file's text is made in the bytes'
// own storage, so that a large file is not held twice.
TDecodedText DecodeFileText(std::string&& Bytes);

// Text back to bytes in Format: line breaks in its style, the byte-order mark
// if it had one, Latin-1 where the document was Latin-1 and every character
// fits. A Latin-1 document that gained characters Latin-1 can't hold is
// written as UTF-8, and Format says so afterwards.
std::string EncodeText(std::string_view Text, TTextFormat& Format);
