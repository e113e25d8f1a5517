#pragma once

#include <string>

namespace orvane {

// Work too long to run in one go on the user-interface thread: a load or a
// save of a large file. It runs in slices, so that between them the window
// repaints and the user can cancel it.
class TSlicedWork {
 public:
  virtual ~TSlicedWork() = default;
  // Does the next slice (a few milliseconds of work); false once all is done.
  virtual bool Step() = 0;
  // How much is done, from 0 to 1.
  virtual double Progress() const = 0;
  // Whether stopping now would leave everything as it was. A save that
  // writes in place can't be undone once it has started writing.
  virtual bool CanCancel() const { return true; }
};

// Runs Work to its end. Once it takes longer than a moment, a progress
// dialog shows Caption, FileName, the percentage done and Cancel, and no
// other command can start until it is over. Raises EAbort when the user
// cancelled: the caller then drops Work, whose destructor undoes what it
// started. An exception of Step reaches the caller, the dialog gone.
// One runs at a time: a call while another runs raises EInvalidOperation.
void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName);

// True while RunSliced runs. What would start on its own meanwhile (a
// reload, an update of the recent list, a drop, the session-end question)
// waits until it is over, or is refused where it can't wait.
bool SlicedWorkRunning();

}  // namespace orvane
