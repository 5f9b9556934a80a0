#pragma once

#include <string>
#include <vector>

namespace orvexa::cli {

class CommandContext;

// One thing a command changed on the chip or the box, as it read it before
// and after: "SIGN", "CW", "CCW".
struct Change {
  std::string what;
  std::string before;
  std::string after;
};

// The changes on stdout in the run's format: text "SIGN: CW -> CCW", CSV
// with the header "changed,before,after", JSON one object a line
// {"changed": "SIGN", "before": "CW", "after": "CCW"}.
void PrintChanges(CommandContext& context, const std::vector<Change>& changes);

}  // namespace orvexa::cli
