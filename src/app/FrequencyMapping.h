#pragma once
// The two mappings between a frequency track bar and a frequency. They are
// deliberately not inverse to each other: the bar moves in coarse, rounded
// steps, while a typed frequency keeps its exact value and only places the
// bar near it.

namespace brevanto {

constexpr int FrequencyBarMin = 1;
constexpr int FrequencyBarMax = 275;

// 10 * trunc((p * 141.43 / 275)^2 * 0.1) Hz, in extended precision, so that
// positions 1..6 give 0 Hz and 275 gives 20000 Hz.
float FrequencyOfBarPosition(int position);

// round(sqrt(f) * 275 / 141.43), at most 275. Callers pass f >= 0.
int BarPositionOfFrequency(float frequency);

}  // namespace brevanto

#include <string>

namespace brevanto {

// Highest frequency an edit accepts: every frequency up to it is shown by the
// refresh as plain digits, which convert back to the same frequency.
constexpr int TypedFrequencyMax = 999999;

// The frequency typed into an edit: an integer, optionally signed, with
// leading blanks allowed. Throws std::invalid_argument with the message the
// user sees when the text is no integer or lies outside 0..TypedFrequencyMax.
float ParseTypedFrequency(const std::string& text);

}  // namespace brevanto
