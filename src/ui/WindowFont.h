#pragma once
// The family of the windows' text. Their fixed pixel positions were made for
// an 11-pixel font narrower than DejaVu Sans, with which captions, buttons
// and plot labels collide; the condensed cut of the same design fits them.
// The plots draw with it too (graph/Canvas).

namespace brevanto {

inline constexpr const char* WindowFontFamily = "DejaVu Sans Condensed";

}  // namespace brevanto
