// Bytes as a document. Read and written in blocks of any size, they give
// the same text and bytes as in one piece. Whatever the bytes, a save with
// no edit writes them back; random edits, then an undo of each in turn (through the piece each
// edit took, as the view's undo does), write them back too; a redo of every
// edit gives the edited document again; an edited document that its
// encoding can hold reads back as the text that was saved, with each line's
// break; and the recovery journal of the edits, cut at any byte, replays onto
// the document as loaded to the text after the last edit it holds whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "RecoveryJournal.h"
#include "TextBuffer.h"
#include "TextFile.h"

using namespace orvane;

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

// Through the buffer's pieces, in small blocks, as a save writes them.
std::optional<std::string> Save(const TTextBuffer& Buffer, const TTextFormat& Format) {
  TTextEncoder Encoder(Buffer, Format, 5);
  std::string Bytes;
  for (;;) {
    const std::optional<std::string_view> Block = Encoder.Next();
    if (!Block) return std::nullopt;
    if (Block->empty()) return Bytes;
    Bytes.append(*Block);
  }
}

// The edits draw from the bytes themselves, so that each input replays the same.
uint32_t Hash(std::string_view Bytes) {
  uint32_t H = 2166136261u;
  for (const char C : Bytes) H = (H ^ static_cast<unsigned char>(C)) * 16777619u;
  return H;
}

// The breaks a save writes for the buffer's lines: each line's own, but an
// LF on an empty line after a lone CR, which goes out as CRLF.
TBreakRecords WrittenBreaks(const TTextBuffer& Buffer) {
  TBreakRecords Written;
  TLineBreak Previous = TLineBreak::LF;
  for (size_t Line = 0; Line + 1 < Buffer.LineCount(); ++Line) {
    TLineBreak Break = Buffer.BreakOf(Line);
    if (Break == TLineBreak::LF && Previous == TLineBreak::CR && Buffer.LineStart(Line) == Buffer.LineEnd(Line))
      Break = TLineBreak::CRLF;
    if (Break != Buffer.Style()) Written.push_back({Line, Break});
    Previous = Break;
  }
  return Written;
}

struct TEdit {
  size_t Pos;
  TTextSpan Removed;
  std::string Inserted;
};

// A folder of the run's own for the journals, removed as the run ends.
const std::string& JournalFolder() {
  static const std::string Folder = [] {
    std::string Template = (std::filesystem::temp_directory_path() / "quillmere-fuzz-XXXXXX").string();
    Check(::mkdtemp(Template.data()) != nullptr);
    static std::string Made = Template;
    std::atexit([] {
      ::unlink((Made + "/journal-fuzzedcopy00").c_str());
      ::rmdir(Made.c_str());
    });
    return Template;
  }();
  return Folder;
}

// A journal whose bytes are kept in memory; its file stays empty, so that
// its flush costs nothing.
struct TMemoryJournal {
  std::string Bytes;
  TJournalWriter Writer;
  explicit TMemoryJournal(const TTextBuffer& Buffer)
      : Writer(JournalFolder(), JournalNewTarget("Untitled", Buffer), nullptr,
               {.Write = [this](int, std::string_view Written) {
                 Bytes += Written;
                 return 0;
               }}) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TDecodedText Loaded = DecodeText(Bytes);
  Check(EncodeText(Loaded.Text, Loaded.Format, Loaded.Breaks) == Bytes);
  const size_t Block = 1 + Hash(Bytes) % 13;
  const TDecodedText InBlocks = DecodeText(Bytes, Block);
  Check(InBlocks.Text == Loaded.Text && InBlocks.Format == Loaded.Format && InBlocks.Breaks == Loaded.Breaks);
  Check(EncodeText(Loaded.Text, Loaded.Format, Loaded.Breaks, Block) == Bytes);

  const TTextFormat Format = Loaded.Format;
  // Blocks of a few bytes put block boundaries everywhere in a small input.
  static const size_t BlockSizes[] = {1, 2, 3, 7, 64, TTextBuffer::DefaultBlockSize};
  TTextBuffer Buffer(BlockSizes[Hash(Bytes) / 13 % std::size(BlockSizes)]);
  Buffer.Assign(std::move(Loaded.Text), Format.LineBreak, Loaded.Breaks);
  Check(Save(Buffer, Format) == Bytes);

  // Typed text, breaks, characters Windows-1252 holds (é, €) and one it doesn't.
  static const std::string Pieces[] = {"x", "\n", "\n\n", "ab\ncd", "\xC3\xA9", "\xE2\x82\xAC\n", "\xE4\xB8\xAD", ""};
  std::minstd_rand Random(Hash(Bytes));
  std::vector<TEdit> Edits;
  TMemoryJournal Journal(Buffer);
  std::vector<std::string> Journaled{Buffer.Text()};  // the text after each edit journaled
  const int Count = 1 + static_cast<int>(Random() % 16);
  for (int i = 0; i < Count; ++i) {
    const size_t Pos = Random() % (Buffer.Size() + 1);
    const size_t Length = Random() % 3 == 0 ? 0 : Random() % (Buffer.Size() - Pos + 1) % 24;
    std::string Inserted = Pieces[Random() % std::size(Pieces)];
    if (Random() % 4 == 0) Inserted = Buffer.Substr(Random() % (Buffer.Size() + 1), Random() % 16);  // a copy and paste
    Edits.push_back({Pos, Buffer.Span(Pos, Length), Inserted});
    Buffer.Replace(Pos, Length, Inserted);
    Journal.Writer.Replaced(Buffer, Pos, Length, Inserted.size());
    if (Length != 0 || !Inserted.empty()) Journaled.push_back(Buffer.Text());
  }
  const std::string Edited = Buffer.Text();
  const TBreakRecords EditedBreaks = Buffer.Breaks();
  // The line index and the pieces of any range agree with the text.
  size_t Line = 0;
  for (size_t Pos = 0; Pos <= Edited.size(); ++Pos) {
    Check(Buffer.LineOf(Pos) == Line);
    if (Pos == Edited.size() || Edited[Pos] == '\n') {
      Check(Buffer.LineEnd(Line) == Pos);
      ++Line;
      if (Pos < Edited.size()) Check(Buffer.LineStart(Line) == Pos + 1);
    } else {
      Check(Buffer.At(Pos) == Edited[Pos]);
    }
  }
  Check(Buffer.LineCount() == Line);
  const size_t From = Random() % (Edited.size() + 1), Length = Random() % (Edited.size() + 1);
  std::string Joined;
  for (const TTextPiece& Piece : Buffer.Pieces(From, Length)) {
    Check(!Piece.Text.empty() && Piece.Pos == From + Joined.size());
    Joined += Piece.Text;
  }
  Check(Joined == Edited.substr(From, Length));

  Check(EncodingHolds(Format.Encoding, Buffer) == EncodingHolds(Format.Encoding, Edited));
  if (const std::optional<std::string> Saved = Save(Buffer, Format)) {
    const TDecodedText Reloaded = DecodeText(*Saved);
    if (Reloaded.Format == Format) {
      Check(Reloaded.Text == Edited);
      Check(Reloaded.Breaks == WrittenBreaks(Buffer));
    }
  } else {
    Check(Format.Encoding != TTextEncoding::Utf8);
  }

  // Written as the flush starts; the flush itself is not waited for.
  Journal.Writer.Flush();
  Check(Journal.Writer.Error() == 0);
  for (const size_t Cut : {Journal.Bytes.size(), static_cast<size_t>(Random() % (Journal.Bytes.size() + 1))}) {
    const std::string Copy = JournalFolder() + "/journal-fuzzedcopy00";
    // A new file each time: ext4 flushes a file cut to nothing and written again.
    ::unlink(Copy.c_str());
    std::ofstream(Copy, std::ios::binary) << Journal.Bytes.substr(0, Cut);
    const std::optional<TJournal> J = OpenJournal(Copy);
    if (!J) continue;
    TTextBuffer Replayed(BlockSizes[Hash(Bytes) / 7 % std::size(BlockSizes)]);
    Replayed.Assign(InBlocks.Text, Format.LineBreak, Loaded.Breaks);
    const size_t Applied = Replay(*J, Replayed);
    Check(Applied == J->Edits().size() && Applied < Journaled.size());
    Check(Replayed.Equals(Journaled[Applied]));
    if (Cut == Journal.Bytes.size()) Check(Applied + 1 == Journaled.size() && Replayed.Breaks() == EditedBreaks);
  }

  for (auto It = Edits.rbegin(); It != Edits.rend(); ++It) Buffer.Replace(It->Pos, It->Inserted.size(), It->Removed);
  Check(Save(Buffer, Format) == Bytes);
  for (const TEdit& E : Edits) Buffer.Replace(E.Pos, E.Removed.Text.size(), E.Inserted);
  Check(Buffer.Equals(Edited) && Buffer.Breaks() == EditedBreaks);
  return 0;
}
