#pragma once
// Which unit was tested, by whom and where: what a repair shop or a
// production line needs to find a result again. Empty fields were not given.

#include <string>

namespace brevanto::report {

struct Traceability {
  std::string Serial, Operator, Lot;
  std::string Station;  // the host name unless another was given

  bool operator==(const Traceability&) const = default;
};

}  // namespace brevanto::report
