// Bytes as a document: what a save writes reads back as the same text, a
// second open and save changes nothing more, a file with one line-break style
// is written back byte for byte, and an edit beyond Latin-1 loses nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TextFile.h"

namespace {

// Whether the bytes use at most one of CRLF, a lone CR and a lone LF.
bool OneBreakStyle(std::string_view Bytes) {
  bool Crlf = false, Cr = false, Lf = false;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (Bytes[i] == '\r') {
      const bool Pair = i + 1 < Bytes.size() && Bytes[i + 1] == '\n';
      (Pair ? Crlf : Cr) = true;
      i += Pair ? 1 : 0;
    } else if (Bytes[i] == '\n') {
      Lf = true;
    }
  }
  return Crlf + Cr + Lf <= 1;
}

void Check(bool Holds) {
  if (!Holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  const TDecodedText Loaded = DecodeText(Bytes);
  TTextFormat Format = Loaded.Format;
  const std::string Saved = EncodeText(Loaded.Text, Format);
  Check(Format == Loaded.Format);
  const TDecodedText Reloaded = DecodeText(Saved);
  Check(Reloaded.Text == Loaded.Text);
  TTextFormat Again = Reloaded.Format;
  Check(EncodeText(Reloaded.Text, Again) == Saved);
  if (OneBreakStyle(Bytes)) Check(Saved == Bytes);

  // A character Latin-1 can't hold turns a Latin-1 document into UTF-8.
  const std::string Edited = Loaded.Text + "\xE2\x82\xAC";
  TTextFormat EditedFormat = Loaded.Format;
  const std::string EditedBytes = EncodeText(Edited, EditedFormat);
  Check(EditedFormat.Encoding == TTextEncoding::Utf8);
  Check(DecodeText(EditedBytes).Text == Edited);
  return 0;
}
