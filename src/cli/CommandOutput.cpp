#include <charconv>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"

namespace brevanto {

namespace {

template <typename Json>
void Print(std::ostream& out, bool json, const Json& result, const std::string& text) {
  if (!json) {
    out << text;
    return;
  }
  // A path or a device name need not be UTF-8; such bytes become U+FFFD
  // rather than costing the whole result.
  out << result.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void CliIo::PrintResult(const nlohmann::json& result, const std::string& text) {
  Print(Out, Json, result, SimulationLines() + text);
}

void CliIo::PrintOrderedResult(const nlohmann::ordered_json& result, const std::string& text) {
  Print(Out, Json, result, SimulationLines() + text);
}

double JsonNumber(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double number = value;
  // from_chars, unlike strtod, reads a decimal point whatever the locale.
  if (written.ec == std::errc{}) std::from_chars(text, written.ptr, number);
  return number;
}

}  // namespace brevanto
