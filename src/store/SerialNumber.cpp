#include "store/SerialNumber.h"

namespace brevanto::store {

std::optional<std::string> NextSerial(const std::string& serial) {
  const size_t last = serial.find_last_of("0123456789");
  if (last == std::string::npos) return std::nullopt;
  std::string next = serial;
  // Carry leftwards through the digits; past the first one, a new digit.
  size_t i = last + 1;
  while (i > 0 && next[i - 1] >= '0' && next[i - 1] <= '9') {
    --i;
    if (next[i] != '9') {
      ++next[i];
      return next;
    }
    next[i] = '0';
  }
  next.insert(next.begin() + static_cast<std::ptrdiff_t>(i), '1');
  return next;
}

}  // namespace brevanto::store
