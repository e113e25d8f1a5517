#pragma once

#include <memory>
#include <string>

#include "FileIO.h"
#include "Progress.h"
#include "TextBuffer.h"
#include "TextFile.h"

namespace orvane {

// A file read as a document in slices, a block each (see TTextLoader). The
// file is opened at once, raising EFOpenError "Cannot open file <name>"
// with the system's reason, as each later read does. The text is built in a
// buffer of the work's own, so that a load dropped half-way changes nothing.
class TTextFileLoad : public TSlicedWork {
 public:
  explicit TTextFileLoad(const std::string& FileName, size_t BlockSize = TextBlockSize);
  ~TTextFileLoad() override;
  bool Step() override;
  double Progress() const override;
  // The document, once Step has returned false.
  TTextBuffer TakeBuffer() { return FLoader.TakeBuffer(); }
  const TTextFormat& Format() const { return FLoader.Format(); }

 private:
  class TFileSource;
  std::unique_ptr<TFileSource> FSource;  // before the loader, which reads it
  TTextLoader FLoader;
};

// A save's blocks are smaller than a load's: each is scratch memory of the
// save's own, faulted in afresh at every save, and on a virtual machine that
// hands idle pages back to its host, memory new to the process costs a fault
// of the host per page; a block a few times over stays within the pages the
// old file's cache just gave back.
constexpr size_t SaveBlockSize = 1u << 20;

// A document written to a file in slices, a block each, with the safety of
// SaveFileSafely: dropped half-way, its temporary file goes and the old file
// stays whole. A save that must write in place first checks that the
// encoding holds the whole text and takes room for its length (see
// TFileSave::Reserve), and can't be cancelled once it writes.
// Where the encoding can't hold the text, a step raises EEncodingError (an
// EFCreateError) "Cannot create file <name>. <encoding> cannot hold some of
// its characters." and nothing is replaced. Buffer must not change meanwhile.
class TTextFileSave : public TSlicedWork {
 public:
  TTextFileSave(const std::string& FileName, const TTextBuffer& Buffer, const TTextFormat& Format,
                size_t BlockSize = SaveBlockSize);
  bool Step() override;
  double Progress() const override;
  // Once the new file is in place the save has happened, whatever follows.
  bool CanCancel() const override { return !(FSave.InPlace() && FWriting) && !FCommitted; }

 private:
  [[noreturn]] void CannotHold() const;

  std::string FFileName;
  TTextFormat FFormat;
  TFileSave FSave;
  std::unique_ptr<TTextEncoder> FCheck;  // until the text is known to fit, for a save in place
  uint64_t FLength = 0;                  // of the new file, for a save in place
  TTextEncoder FEncoder;
  bool FWriting = false, FCommitted = false, FDone = false;
};

}  // namespace orvane
