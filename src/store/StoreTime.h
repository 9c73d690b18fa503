#pragma once
// The store keeps times in UTC ("2026-03-02T14:05:09.123Z"), which sorts as
// it reads; people type and read them in local time.

#include <optional>
#include <string>

namespace brevanto::store {

// A date or time as typed, in local time unless it ends in "Z":
// "2026-03-02", "2026-03-02 14:05", "2026-03-02T14:05:09", "...Z". As the
// store writes times; nullopt for anything else or a date that does not
// exist (2026-02-30).
std::optional<std::string> UtcFromTyped(const std::string& text);

// A stored time as local time, "2026-03-02 15:05:09"; the text as it is
// when it is not one.
std::string LocalTimeText(const std::string& utc);

}  // namespace brevanto::store
