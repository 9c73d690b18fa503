/*
 * Keeps both channels in two rings that share one write position: Append writes frame by frame,
 * wrapping to 0, and Newest reads backwards from that position.
 */
#include "engine/CaptureHistory.h"

#include <algorithm>

namespace brevanto {

void CaptureHistory::Append(const Block& left, const Block& right) {
  const size_t size = left_.size();
  for (size_t i = 0; i < left.size(); ++i) {
    left_[end_] = left[i];
    right_[end_] = right[i];
    end_ = end_ + 1 == size ? 0 : end_ + 1;
  }
  // Capped at the ring size, since older frames have been overwritten by then.
  filled_ = std::min(size, filled_ + left.size());
}

bool CaptureHistory::Newest(int frames, std::vector<int16_t>& left, std::vector<int16_t>& right) const {
  if (frames <= 0 || static_cast<size_t>(frames) > filled_) return false;
  const size_t n = static_cast<size_t>(frames), size = left_.size();
  // For example, size 65536, end_ = 10 and 20 frames give start 65526: ten frames come from the
  // ring's end, then ten from its start.
  const size_t start = (end_ + size - n) % size;
  left.resize(n);
  right.resize(n);
  // In at most two runs: up to the end of the ring, then from its start.
  const size_t first = std::min(n, size - start);
  std::copy_n(left_.begin() + static_cast<std::ptrdiff_t>(start), first, left.begin());
  std::copy_n(right_.begin() + static_cast<std::ptrdiff_t>(start), first, right.begin());
  std::copy_n(left_.begin(), n - first, left.begin() + static_cast<std::ptrdiff_t>(first));
  std::copy_n(right_.begin(), n - first, right.begin() + static_cast<std::ptrdiff_t>(first));
  return true;
}

}  // namespace brevanto
