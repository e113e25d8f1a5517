#include "Progress.h"

#include "Backend.h"
#include "SysUtils.h"

namespace orvane {

namespace {
bool Running = false;
}

bool SlicedWorkRunning() { return Running; }

void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) {
  // Its event loop is the only way in, and that lets no command through:
  // a second run would come from a handler that missed the check.
  if (Running) throw EInvalidOperation("Another file operation is still running");
  Running = true;
  struct TEnd {
    ~TEnd() { Running = false; }
  } End;
  if (!HasBackend()) {
    while (Work.Step()) {
    }
    return;
  }
  Backend().RunSliced(Work, Caption, FileName);
}

void TBackend::RunSliced(TSlicedWork& Work, const std::string&, const std::string&) {
  while (Work.Step()) {
  }
}

}  // namespace orvane
