#pragma once

#include <cstddef>
#include <string>

namespace orvane {

class TMenuItem;

// What a user asks a memo to do from a window's menus. Each works where the
// memo is shown; elsewhere (the scripted backend) it does nothing.
enum class TMemoCommand {
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  Delete,
  SelectAll,
  Find,
  FindNext,
  FindPrevious,
  Replace,
  GoToLine,
  ZoomIn,
  ZoomOut,
  ResetZoom,
};

// The interfaces through which a platform object tells its peer (a widget,
// or nothing in a test) what changed. The objects include only these; the
// backend that makes the peers is Backend.h.

// A peer follows the state of one object. The object owns its peer and
// destroys it first when it goes, so a peer never outlives its object.
class TPeer {
 public:
  virtual ~TPeer() = default;
  // The object's state changed; show it.
  virtual void Changed() {}
};

// A menu item's peer: an action in its parent's menu, or a title in the bar.
class TMenuItemPeer : public TPeer {
 public:
  // Child was added to the item (Child.Parent()->IndexOf(&Child) says
  // where); give it a peer that shows it there.
  virtual void ChildAdded(TMenuItem& Child) = 0;
};

// A form's peer: its window.
class TFormPeer : public TPeer {
 public:
  // Ask the window to close through its usual close request.
  virtual void RequestClose() = 0;
  // The keys that Alt opens the titles of a menu bar with, where the window
  // has one the form does not know (an adopted window's own).
  virtual std::string MenuBarMnemonics() const { return {}; }
};

// A memo's peer: the text view that shows and edits its buffer.
class TMemoPeer : public TPeer {
 public:
  // The program replaced the memo's whole text; show the new one.
  virtual void TextSet() = 0;
  // The line the caret stands in, from 0; a move to the start of a line
  // (the last one, when there are fewer).
  virtual size_t CaretLine() const = 0;
  virtual void SetCaretLine(size_t Line) = 0;
  // The save point of the view's undo history: whether the text is the one
  // last saved (an undo or redo may bring it back), the text as it is now
  // becoming the saved one, and no text of the history being it any more.
  virtual bool AtSavePoint() const = 0;
  virtual void SetSavePoint() = 0;
  virtual void DropSavePoint() = 0;
  // The memo's journal has edits to flush: call its Flush() about a second
  // from now (again while TDocumentJournal::FlushDue), and when the memo's
  // view loses the focus.
  virtual void FlushJournalLater() {}
  virtual void Execute(TMemoCommand) {}
  // Whether the command would do anything now (Undo with nothing to undo,
  // Copy without a selection would not), for a menu to grey it out.
  virtual bool CanExecute(TMemoCommand) const { return false; }
};

}  // namespace orvane
