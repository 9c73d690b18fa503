#pragma once
// The command line of the program: `brevanto devices|sweep|average|locate|
// record ...` runs a measurement without a window, on the same engine,
// devices, recorder and measurement code as the windows.

#include <ostream>
#include <string>
#include <vector>

namespace brevanto {

// What main() calls first: -1 when there are no arguments (start the
// desktop program), otherwise the command's exit status: 0 success, 1 a
// failure while running, 2 a wrong option or value, 130 interrupted.
int RunCommandLine(int argc, char** argv);

// The same with the arguments (without the program name) and the streams
// given; `errIsTerminal` allows the progress bar.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

}  // namespace brevanto
