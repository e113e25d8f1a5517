#include "Progress.h"

#include "Backend.h"

void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) {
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
