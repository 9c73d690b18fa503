#pragma once
// The stored runs as `brevanto history` prints them: aligned columns for a
// person, a JSON array for scripts, CSV for a spreadsheet.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "files/NumberFormat.h"
#include "store/RunStore.h"

namespace brevanto::store {

// The figures the text shows beside the verdict, when a run has them.
inline constexpr const char* KeyFigures[] = {"thdn_db_left", "thdn_db_right", "noise_left", "noise_right"};

// A header line, then one line per run: local time, serial, station, pass,
// the key figures, and the keys outside their limits. "no runs" for none.
std::string HistoryText(const std::vector<HistoryRun>& runs);

// One object per run: id, time (UTC), command, serial, operator, lot,
// station (null when not given), pass (true, false, or null without
// limits), exit_status, and figures as {"key": value}.
nlohmann::json HistoryJson(const std::vector<HistoryRun>& runs);

// A header line, then one line per run: time (UTC), id, command, serial,
// operator, lot, station, pass ("pass", "fail" or empty), exit_status and a
// column for each figure key any run has. The locale's separators, as the
// other CSV files; a text that a spreadsheet would take for a formula
// (starting with = + - @) is prefixed with an apostrophe.
std::string HistoryCsv(const std::vector<HistoryRun>& runs, const FormatSettings& format);

}  // namespace brevanto::store
