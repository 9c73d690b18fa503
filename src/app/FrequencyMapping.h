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

// Highest frequency an edit accepts: half the sample rate. Above it the
// generator would play an alias (30000 Hz sounds at 14100 Hz) while the meter
// showed the typed figure; the command line takes the same range.
constexpr int TypedFrequencyMax = 22050;

// The frequency typed into an edit: an integer, optionally signed, with
// leading blanks allowed. Throws std::invalid_argument with the message the
// user sees when the text is no integer or lies outside 0..TypedFrequencyMax.
float ParseTypedFrequency(const std::string& text);

// Why `text` is no frequency an edit accepts, or empty when it is one.
std::string TypedFrequencyProblem(const std::string& text);

// The volume bar's positions (0..65535, the device's volume) in steps of
// whole percents: `steps` percents up (or down, when negative) from
// `position`, landing on the percent grid and staying within 0..100 %.
constexpr int VolumeBarMax = 65535;
int VolumeBarStep(int position, int steps);

}  // namespace brevanto
