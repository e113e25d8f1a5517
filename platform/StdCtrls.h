#pragma once

#include <memory>
#include <string>

#include "Controls.h"
#include "DocumentJournal.h"
#include "TextBuffer.h"
#include "TextFile.h"

namespace orvane {

// A label grows to fit its caption unless AutoSize is off.
class TLabel : public TControl {
 public:
  using TControl::TControl;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

 private:
  std::string FCaption;
  bool FAutoSize = true;
};

// A one-line text box. OnChange follows every change of the text, by the
// user or by the program.
class TEdit : public TControl {
 public:
  using TControl::TControl;
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  TNotifyEvent OnChange;

  // The widget's text was edited by the user.
  void PeerTextEdited(const std::string& Value);

 private:
  std::string FText;
};

// A multi-line text box holding a document. Its text is UTF-8 with "\n"
// between lines; the file's own encoding, byte-order mark and line-break
// style are kept in Format(), and each line's own break in the buffer, so
// that a save writes back the bytes that were read wherever the user made no
// change. The text is held once, in Buffer(), which the widget showing it
// reads and edits in place.
class TMemo : public TControl {
 public:
  using TControl::TControl;

  std::string Text() const { return FBuffer.Text(); }
  // Raises OnChange when the text differs from the one held. Its line
  // breaks take the document's style.
  void SetText(const std::string& Value);
  // Empties the memo quietly and starts a new document's format.
  void Clear();
  TNotifyEvent OnChange;

  // The line the caret stands in where the memo is shown (0 where not), and
  // a move of the caret to the start of a line.
  size_t CaretLine() const;
  void SetCaretLine(size_t Line);

  // Raise EFOpenError or EFCreateError naming the file and the reason. A
  // large file is read or written in slices under a progress dialog; where
  // the user cancels, EAbort is raised and the document and the file on disk
  // stay as they were.
  void LoadFromFile(const std::string& FileName);
  // Writes the document in its own encoding, or refuses with
  // EEncodingError when that encoding can't hold the text: it never changes
  // silently. Finding that out takes as long as the save, so it is part of
  // the save's slices rather than a check of its own beforehand.
  void SaveToFile(const std::string& FileName);
  // Writes the document in Encoding, which is its encoding from then on
  // once the file is written.
  void SaveToFile(const std::string& FileName, TTextEncoding Encoding);
  const TTextFormat& Format() const { return FFormat; }

  // Whether the text differs from the one last loaded, saved or cleared.
  // Where the memo is shown its view's undo history answers, so that undoing
  // back to the saved text makes it unchanged again; false is set by a load,
  // a save and Clear, true by SetText and whenever the saved text can no
  // longer be the document's (its file was deleted), which an undo never
  // brings back until the next load or save.
  bool Modified() const;
  void SetModified(bool Value);

  // The menus' commands, run in the memo's view; see TMemoCommand.
  void Execute(TMemoCommand Command);
  bool CanExecute(TMemoCommand Command) const;
  // Lines wrap at the memo's width (the default) or run on to the right.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // A status bar under the text: where the caret is, the selection's size,
  // the file's encoding and line breaks, wrapping and overwrite mode.
  bool ShowStatusBar() const { return FShowStatusBar; }
  void SetShowStatusBar(bool Value);

  // The recovery journal of the memo's text: once started (by the window's
  // TOrvane, with KeepRecovery), every edit of it goes there, however it is
  // made, and the text set by SetText too. A load and Clear end it: the text
  // it followed is gone. Where the memo is shown, its view flushes it a
  // second after an edit and when it loses the focus.
  TBufferJournal& Journal() { return *FJournal; }

  // For the peer: the text it shows, and edits in place for the user.
  TTextBuffer& Buffer() { return FBuffer; }
  // The user edited the text in Buffer().
  void PeerTextEdited();

 private:
  void Assign(std::string&& Value, TBreakRecords&& Breaks);
  void NotifyPeerTextSet();

  std::unique_ptr<TBufferJournal> MakeJournal();

  TTextBuffer FBuffer;
  std::unique_ptr<TBufferJournal> FJournal = MakeJournal();
  TTextFormat FFormat;
  bool FModified = false;  // where no peer keeps an undo history
  bool FWordWrap = true;
  bool FShowStatusBar = false;
};

// OnClick follows every change of Checked, by the user or by the program.
class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TNotifyEvent OnClick;

 private:
  std::string FCaption;
  bool FChecked = false;
};

// An up-down arrow pair attached to an edit: each step writes the new
// position into the edit as text.
class TUpDown : public TControl {
 public:
  using TControl::TControl;
  TEdit* Associate() const { return FAssociate; }
  void SetAssociate(TEdit* Value);  // not owned: both belong to the form
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  void SetRange(int AMin, int AMax);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  int Position() const { return FPosition; }
  void SetPosition(int Value);

  // One step up (Direction > 0) or down, from the number the edit shows
  // when it shows one: what the user typed counts.
  void Step(int Direction);

 private:
  TEdit* FAssociate = nullptr;
  int FMin = 0, FMax = 100, FIncrement = 1, FPosition = 0;
  bool FWrap = false;
};

}  // namespace orvane
