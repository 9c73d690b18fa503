#pragma once
// Where the measurement windows get the date-and-time stamp of their default
// export names. The program passes the files module's MakeTestStamp; tests
// pass a counter so every renewal can be seen.

#include <functional>
#include <string>

namespace brevanto {

using StampSource = std::function<std::string()>;

}  // namespace brevanto
