/*
 * Steps sweep frequencies by 10, 50, 100 or 200 Hz as f rises; 0 ends the sweep.
 */
#include "measure/sweep/SweepGrid.h"

namespace brevanto {

float NextSweepFrequency(float f) {
  if (f >= SweepLastHz) return 0.0f;
  if (f < 1000.0f) return f + 10.0f;
  if (f < 5000.0f) return f + 50.0f;
  if (f < 10000.0f) return f + 100.0f;
  return f + 200.0f;
}

}  // namespace brevanto
