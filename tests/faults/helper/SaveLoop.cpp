// Saves FILE again and again, alternating between the contents of two other
// files, until it is killed: a fresh process each run, as the program is.
// Says "ready" on its output when the saves begin.
#include <cstdio>
#include <exception>
#include <string>

#include "FileIO.h"

using namespace orvane;

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_loop FILE FIRST SECOND\n");
    return 2;
  }
  try {
    const std::string Texts[2] = {ReadFileBytes(argv[2]), ReadFileBytes(argv[3])};
    // The test's clock starts once the saves do.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) SaveFileSafely(argv[1], Texts[i % 2]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
}
