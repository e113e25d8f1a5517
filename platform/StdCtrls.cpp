/*
 * Holds the state of labels, edits, memos, check boxes and up-down pairs and keeps the widgets
 * showing them in step. A setter stores the new value first, then calls Changed or the peer, and
 * raises any event last, so that a handler reads the new state. A memo's text and journal go
 * together: a load or Clear ends the journal before the buffer is replaced. Without a peer, a
 * memo's commands do nothing and its own flag answers Modified.
 */
#include "StdCtrls.h"

#include <algorithm>
#include <optional>

#include "FileIO.h"
#include "Progress.h"
#include "SysUtils.h"
#include "TextFileWork.h"

namespace orvane {

namespace {
void Fire(const TNotifyEvent& Event, TObject* Sender) {
  if (Event) Event(Sender);
}
}  // namespace

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed();
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  Changed();
}

void TEdit::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
  Fire(OnChange, this);
}

// Doesn't call Changed, as SetText does, since the widget already holds this text. The comparison
// prevents a second OnChange when a widget reports back what SetText gave it.
void TEdit::PeerTextEdited(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Fire(OnChange, this);
}

// Recovered text is the user's unsaved work: it is shown and counts as a
// change, as typing it would.
std::unique_ptr<TBufferJournal> TMemo::MakeJournal() {
  auto Journal = std::make_unique<TBufferJournal>(FBuffer);
  Journal->TextReplaced = [this] {
    NotifyPeerTextSet();
    SetModified(true);
    Fire(OnChange, this);
  };
  Journal->JournalPending = [this] {
    if (auto* P = static_cast<TMemoPeer*>(Peer())) P->FlushJournalLater();
  };
  return Journal;
}

void TMemo::SetText(const std::string& Value) { Assign(std::string(Value), {}); }

// What depends on the old text is taken first: Differs before Value is moved away, OldSize before
// the buffer is overwritten. An equal text is still assigned, as its breaks take the document's
// style, but it is neither journaled nor raises OnChange.
void TMemo::Assign(std::string&& Value, TBreakRecords&& Breaks) {
  const bool Differs = !FBuffer.Equals(Value);
  const bool WasModified = Modified();
  const size_t OldSize = FBuffer.Size();
  FBuffer.Assign(std::move(Value), FFormat.LineBreak, std::move(Breaks));
  if (Differs) FJournal->Assigned(OldSize);
  NotifyPeerTextSet();
  // The program's text is no file's, and a change before it stays one.
  if (Differs || WasModified) SetModified(true);
  if (Differs) Fire(OnChange, this);
}

void TMemo::Clear() {
  FJournal->End();
  FFormat = TTextFormat();
  FBuffer.Assign(std::string(), FFormat.LineBreak);
  NotifyPeerTextSet();
  SetModified(false);
}

bool TMemo::Modified() const {
  const auto* P = static_cast<const TMemoPeer*>(Peer());
  return P ? !P->AtSavePoint() : FModified;
}

void TMemo::SetModified(bool Value) {
  FModified = Value;
  if (auto* P = static_cast<TMemoPeer*>(Peer())) {
    if (Value)
      P->DropSavePoint();
    else
      P->SetSavePoint();
  }
}

// The file is read into a buffer of its own, which takes the memo's place
// only once complete: a load cancelled half-way leaves the document as it was.
void TMemo::LoadFromFile(const std::string& FileName) {
  TTextFileLoad Load(FileName);
  RunSliced(Load, "Opening", FileName);
  TTextBuffer Loaded = Load.TakeBuffer();
  FFormat = Load.Format();
  const bool Differs = !FBuffer.Equals(Loaded);
  FJournal->End();
  FBuffer = std::move(Loaded);
  NotifyPeerTextSet();
  SetModified(false);
  if (Differs) Fire(OnChange, this);
}

void TMemo::SaveToFile(const std::string& FileName) { SaveToFile(FileName, FFormat.Encoding); }

// The format is changed in a copy, which replaces FFormat only once RunSliced returns: a save that
// raises leaves the document's encoding and modified state alone. Windows-1252 has no byte-order
// mark, UTF-16 gets one to tell its byte order, and any other encoding keeps the document's
// setting.
void TMemo::SaveToFile(const std::string& FileName, TTextEncoding Encoding) {
  TTextFormat NewFormat = FFormat;
  NewFormat.Encoding = Encoding;
  if (Encoding == TTextEncoding::Windows1252) NewFormat.ByteOrderMark = false;
  if (Encoding == TTextEncoding::Utf16LE || Encoding == TTextEncoding::Utf16BE) NewFormat.ByteOrderMark = true;
  TTextFileSave Save(FileName, FBuffer, NewFormat);
  RunSliced(Save, "Saving", FileName);
  FFormat = NewFormat;
  SetModified(false);
}

void TMemo::NotifyPeerTextSet() {
  if (auto* P = static_cast<TMemoPeer*>(Peer())) P->TextSet();
}

// Sets the flag alone: SetModified(true) would drop the view's save point, and undoing back to the
// saved text could no longer make the memo unchanged.
void TMemo::PeerTextEdited() {
  FModified = true;
  Fire(OnChange, this);
}

void TMemo::Execute(TMemoCommand Command) {
  if (auto* P = static_cast<TMemoPeer*>(Peer())) P->Execute(Command);
}

bool TMemo::CanExecute(TMemoCommand Command) const {
  const auto* P = static_cast<const TMemoPeer*>(Peer());
  return P && P->CanExecute(Command);
}

void TMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Changed();
}

void TMemo::SetShowStatusBar(bool Value) {
  if (FShowStatusBar == Value) return;
  FShowStatusBar = Value;
  Changed();
}

size_t TMemo::CaretLine() const {
  const auto* P = static_cast<const TMemoPeer*>(Peer());
  return P ? P->CaretLine() : 0;
}

void TMemo::SetCaretLine(size_t Line) {
  if (auto* P = static_cast<TMemoPeer*>(Peer())) P->SetCaretLine(Line);
}

void TCheckBox::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed();
}

void TCheckBox::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  Changed();
  Fire(OnClick, this);
}

void TUpDown::SetAssociate(TEdit* Value) {
  FAssociate = Value;
  if (FAssociate) FAssociate->SetText(IntToStr(FPosition));
}

// AMin must not exceed AMax, as std::clamp requires.
void TUpDown::SetRange(int AMin, int AMax) {
  FMin = AMin;
  FMax = AMax;
  FPosition = std::clamp(FPosition, FMin, FMax);
}

void TUpDown::SetPosition(int Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  Changed();
  if (FAssociate) FAssociate->SetText(IntToStr(FPosition));
}

// A step past a limit stops there, or with Wrap lands on the opposite limit whatever the
// overshoot: in 0 to 100 with an increment of 7, up from 98 makes 105, which becomes 100, or 0
// with Wrap.
void TUpDown::Step(int Direction) {
  int From = FPosition;
  if (FAssociate) {
    try {
      From = std::clamp(StrToInt(FAssociate->Text()), FMin, FMax);
    } catch (const EConvertError&) {
      // Not a number: step from the last position we wrote.
    }
  }
  int To = From + (Direction > 0 ? FIncrement : -FIncrement);
  if (To > FMax) To = FWrap ? FMin : FMax;
  if (To < FMin) To = FWrap ? FMax : FMin;
  SetPosition(To);
}

}  // namespace orvane
