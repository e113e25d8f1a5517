// Each fault case gets a time limit: a save that never ends (a loop that
// makes no progress, a flush that waits forever) fails that case, by name,
// instead of stalling the whole test command. The child a case runs its
// program in goes with it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Session.h"

namespace {

constexpr unsigned TimeLimitSeconds = 120;

char RunningCase[512];

// Only calls that are safe in a signal handler.
void CaseTimedOut(int) {
  const pid_t Child = RunningChild;
  if (Child > 0) ::kill(Child, SIGKILL);
  if (MountedDisk[0] != '\0') ::umount2(MountedDisk, MNT_DETACH);
  constexpr char Before[] = "\n[  TIMEOUT ] ";
  constexpr char After[] = " ran past its time limit and was stopped\n";
  ssize_t Ignored = ::write(STDERR_FILENO, Before, sizeof Before - 1);
  Ignored = ::write(STDERR_FILENO, RunningCase, std::strlen(RunningCase));
  Ignored = ::write(STDERR_FILENO, After, sizeof After - 1);
  (void)Ignored;
  ::_exit(1);
}

class TTimeLimit : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& Info) override {
    std::snprintf(RunningCase, sizeof RunningCase, "%s.%s", Info.test_suite_name(), Info.name());
    std::signal(SIGALRM, CaseTimedOut);
    ::alarm(TimeLimitSeconds);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }
};

[[maybe_unused]] const bool Installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TTimeLimit);
  return true;
}();

}  // namespace
