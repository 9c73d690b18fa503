/*
 * Turns the local time into the fixed-width stamp of test file names, with reading the clock kept
 * apart from formatting.
 */
#include "files/TestStamp.h"

#include <cstdio>

namespace brevanto {

std::string FormatTestStamp(const std::tm& local) {
  char text[64];
  // std::tm counts years from 1900 and months from 0, hence the added offsets.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d-T-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string MakeTestStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatTestStamp(local);
}

}  // namespace brevanto
