#include "TextFileWork.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "SysUtils.h"
#include "Translate.h"

namespace orvane {

// A regular file is read where it lies, and again from its start when the
// loader asks; anything else (a pipe) can be read only once, so it is read
// whole at the start.
class TTextFileLoad::TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& FileName) : FFile(FileName) {
    if (FFile.Regular()) {
      FOpened = FFile.Identity();
      return;
    }
    for (;;) {
      const size_t Have = FBytes.size();
      FBytes.resize(Have + (64u << 10));
      const size_t N = FFile.Read(FBytes.data() + Have, FBytes.size() - Have);
      FBytes.resize(Have + N);
      if (N == 0) break;
    }
    FMemory = std::make_unique<TMemorySource>(FBytes);
  }

  // The bytes are hashed as they arrive, while they are still in the
  // cache; at the end the file layer notes the checksum of this state of
  // the file, so that a later change of its change time alone can be told
  // from a change of its bytes.
  size_t Read(char* Into, size_t Length) override {
    if (FMemory) return FMemory->Read(Into, Length);
    const size_t N = FFile.Read(Into, Length);
    if (N > 0) FHash.Add(std::string_view(Into, N));
    if (N == 0 && Length != 0 && FOpened) FFile.NoteContent(*FOpened, FHash);
    return N;
  }
  void Rewind() override {
    if (FMemory) return FMemory->Rewind();
    FFile.Rewind();
    FHash = TContentHash();
  }
  uint64_t SizeHint() const override { return FMemory ? FBytes.size() : FFile.Size(); }

 private:
  TFileReader FFile;
  std::string FBytes;
  std::unique_ptr<TMemorySource> FMemory;
  std::optional<TFileIdentity> FOpened;
  TContentHash FHash;
};

TTextFileLoad::TTextFileLoad(const std::string& FileName, size_t BlockSize)
    : FSource(std::make_unique<TFileSource>(FileName)), FLoader(*FSource, BlockSize) {}

TTextFileLoad::~TTextFileLoad() = default;

bool TTextFileLoad::Step() { return FLoader.Step(); }

double TTextFileLoad::Progress() const { return FLoader.Progress(); }

TTextFileSave::TTextFileSave(const std::string& FileName, const TTextBuffer& Buffer, const TTextFormat& Format,
                             size_t BlockSize)
    : FFileName(FileName), FFormat(Format), FSave(FileName), FEncoder(Buffer, Format, BlockSize) {
  if (!FSave.InPlace()) return;
  // Written in place, a refusal half-way would leave a file cut short, and
  // the room for the new length is taken before the first old byte goes:
  // the text is encoded once to count, where its length is not plain.
  if (Format.Encoding == TTextEncoding::Utf8 && Format.LineBreak == TLineBreak::LF && Buffer.Breaks().empty())
    FLength = Buffer.Size() + (Format.ByteOrderMark ? 3 : 0);
  else
    FCheck = std::make_unique<TTextEncoder>(Buffer, Format, BlockSize);
}

void TTextFileSave::CannotHold() const {
  throw EEncodingError(
      orvane::Format(Tr("Files", "Cannot create file %s"), FFileName) + ". " +
      orvane::Format(Tr("Files", "%s cannot hold some of its characters."), EncodingName(FFormat.Encoding)));
}

bool TTextFileSave::Step() {
  if (FDone) return false;
  if (FCommitted) {
    if (FSave.Release()) return true;
    FDone = true;
    return false;
  }
  if (FCheck) {
    const std::optional<std::string_view> Block = FCheck->Next();
    if (!Block) CannotHold();
    FLength += Block->size();
    if (Block->empty()) FCheck.reset();
    return true;
  }
  // While the disk is behind, the step waits a little and lets the window
  // paint, rather than make a block that would only wait.
  if (!FSave.Ready(std::chrono::milliseconds(10))) return true;
  const std::optional<std::string_view> Block = FEncoder.Next();
  if (!Block) CannotHold();
  if (Block->empty()) {
    // The data goes to the disk a stretch per step: one flush of all that
    // is still dirty would freeze the window for as long.
    if (FSave.Settle()) return true;
    FSave.Commit();
    FCommitted = true;
    return true;
  }
  if (!FWriting) FSave.Reserve(FLength);
  FWriting = true;
  FSave.Write(*Block);
  return true;
}

double TTextFileSave::Progress() const {
  if (FCommitted) return 1;
  return FCheck ? FCheck->Progress() / 2 : FEncoder.Progress();
}

}  // namespace orvane
