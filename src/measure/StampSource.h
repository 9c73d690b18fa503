#pragma once
// Where the measurement windows get the date-and-time stamp of their default
// export names, and the stamp they share. The program passes the files
// module's MakeTestStamp; tests pass a counter so every renewal can be seen.

#include <functional>
#include <string>

namespace brevanto {

using StampSource = std::function<std::string()>;

// The stamp of the default export names (TestStamp), one for the sweep's and
// the averaging's windows together, so each renewal shows in the names of
// both. Renewed as their rules say and read when a save dialog opens, on the
// UI thread (or the command line's).
struct SharedStamp {
  StampSource Make;
  std::string TestStamp{};

  void Renew() { TestStamp = Make(); }
};

}  // namespace brevanto
