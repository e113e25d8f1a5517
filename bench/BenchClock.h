#pragma once

// The clocks every bench reads.

#include <sys/resource.h>

#include <chrono>

inline double MsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// This process's CPU time, user and system, in ms.
inline double CpuMs() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  const auto Ms = [](const timeval& T) { return T.tv_sec * 1000.0 + T.tv_usec / 1000.0; };
  return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}
