#pragma once
// The next unit's serial number, for a station that tests units in order.

#include <optional>
#include <string>

namespace brevanto::store {

// The serial with its last run of digits counted up, keeping its width and
// widening only when it overflows: "A0099" gives "A0100", "SN-9" "SN-10",
// "B12-007x" "B12-008x". None when the serial holds no digit.
std::optional<std::string> NextSerial(const std::string& serial);

}  // namespace brevanto::store
