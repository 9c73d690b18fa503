// The command line as the program's main() runs it, for tests that need a
// process of its own (exit status, standard streams, environment).

#include <cstdio>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
  const int status = brevanto::RunCommandLine(argc, argv);
  if (status >= 0) return status;
  std::fputs("no command: the desktop program would start\n", stderr);
  return 3;
}
