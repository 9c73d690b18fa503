#pragma once
// How --playback and --recording find the device they name in a device
// list: by index; else by its whole name or ALSA PCM name; else by a part
// of its name, ignoring case. Whether a name found nowhere is a PCM name
// that ALSA opens is asked of the device layer (CommandSession).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audio/DeviceLists.h"

namespace brevanto {

// The index a value gives when it is all digits (a number too large to be
// one gives INT_MAX, which no list reaches); nothing for any other value.
std::optional<int> DeviceIndexOf(const std::string& value);

// The listed devices (records 1 .. count) that `name` names: those whose
// name or PCM name is exactly `name`, or, when there are none, those whose
// name holds `name` ignoring case. One is the device; several are
// ambiguous; none leaves the name unknown.
std::vector<int> DevicesNamed(const std::string& name, const std::array<DeviceCaps, CapsRecords>& caps, int count);

// `index "name"`, with ` (pcm)` for an ALSA device, for messages that
// list devices.
std::string DeviceLabel(const std::array<DeviceCaps, CapsRecords>& caps, int index);

}  // namespace brevanto
