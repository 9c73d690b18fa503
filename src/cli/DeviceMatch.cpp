/*
 * Matches the value given to --playback or --recording against a device list: an all-digit value
 * is an index, and anything else is matched as an exact name or PCM name, or else as a
 * case-insensitive part of the product name.
 */
#include "cli/DeviceMatch.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace brevanto {

namespace {

// ASCII letters only: device names are ASCII as a rule, and a byte of a
// UTF-8 sequence must stay as it is.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

std::optional<int> DeviceIndexOf(const std::string& value) {
  // Only digits count, so an empty value, "-1" or " 2" is taken as a name.
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int index = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
  // An overflowing value such as "99999999999" becomes INT_MAX, so it stays an index that no list
  // reaches.
  return error == std::errc{} ? index : INT_MAX;
}

std::vector<int> DevicesNamed(const std::string& name, const std::array<DeviceCaps, CapsRecords>& caps, int count) {
  std::vector<int> exact, part;
  const std::string lowered = Lowered(name);
  for (int d = 0; d < count; ++d) {
    // Devices are records 1 .. count, so device d is caps[d + 1].
    const DeviceCaps& c = caps[d + 1];
    if (c.ProductName == name || c.Pcm == name) exact.push_back(d);
    if (Lowered(c.ProductName).find(lowered) != std::string::npos) part.push_back(d);
  }
  return exact.empty() ? part : exact;
}

std::string DeviceLabel(const std::array<DeviceCaps, CapsRecords>& caps, int index) {
  const DeviceCaps& c = caps[index + 1];
  return std::to_string(index) + " \"" + c.ProductName + "\"" + (c.Pcm.empty() ? "" : " (" + c.Pcm + ")");
}

}  // namespace brevanto
