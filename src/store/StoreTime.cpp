#include "store/StoreTime.h"

#include <cstdio>
#include <ctime>

namespace brevanto::store {

namespace {

struct Fields {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;

  // The calendar time they name, its time zone not yet said.
  std::tm Tm() const {
    std::tm t{};
    t.tm_year = Year - 1900;
    t.tm_mon = Month - 1;
    t.tm_mday = Day;
    t.tm_hour = Hour;
    t.tm_min = Minute;
    t.tm_sec = Second;
    return t;
  }
};

bool Digits(const std::string& text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD", then optionally " HH:MM" or "THH:MM", then optionally ":SS".
// Returns how much of the text it read, 0 when it is not such a time.
size_t Read(const std::string& text, Fields& f) {
  if (!Digits(text, 0, 4, f.Year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, f.Month) ||
      text[7] != '-' || !Digits(text, 8, 2, f.Day)) {
    return 0;
  }
  if (text.size() == 10 || text[10] == 'Z') return 10;
  if ((text[10] != ' ' && text[10] != 'T') || !Digits(text, 11, 2, f.Hour) || text.size() < 16 || text[13] != ':' ||
      !Digits(text, 14, 2, f.Minute)) {
    return 0;
  }
  if (text.size() == 16 || text[16] != ':') return 16;
  return Digits(text, 17, 2, f.Second) ? 19 : 0;
}

std::string StoredForm(const std::tm& utc) {
  char text[80];  // wide enough for any int the fields may hold
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace

std::optional<std::string> UtcFromTyped(const std::string& text) {
  Fields f;
  const size_t used = Read(text, f);
  if (used == 0) return std::nullopt;
  const bool utc = used < text.size() && text[used] == 'Z';
  if (used + (utc ? 1 : 0) != text.size()) return std::nullopt;
  if (f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Hour > 23 || f.Minute > 59 || f.Second > 59) return std::nullopt;

  std::tm t = f.Tm();
  t.tm_isdst = -1;
  const std::time_t when = utc ? timegm(&t) : mktime(&t);
  // Both normalise what they are given: 30 February comes back as 2 March.
  if (when == static_cast<std::time_t>(-1) || t.tm_mday != f.Day || t.tm_mon != f.Month - 1) return std::nullopt;
  std::tm out{};
  gmtime_r(&when, &out);
  return StoredForm(out);
}

std::string LocalTimeText(const std::string& utc) {
  Fields f;
  if (Read(utc, f) != 19) return utc;
  std::tm t = f.Tm();
  const std::time_t when = timegm(&t);
  std::tm local{};
  localtime_r(&when, &local);
  char text[80];  // wide enough for any int the fields may hold
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace brevanto::store
