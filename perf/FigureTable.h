#pragma once

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PerfRun.h"

namespace orvexa::perf {

// One line of the printed table: a figure, the bound it must keep, and
// whether it kept it (nothing for figures that have no bound).
struct Figure {
  std::string name;
  std::string value;
  std::string goal;
  std::optional<bool> met;
};

// A figure's value as printf formats it.
template <typename... Args>
std::string FigureText(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::vector<Figure> FiguresOf(const PerfResults& results, const PerfOptions& options);
void PrintTable(std::ostream& out, const std::vector<Figure>& figures);

}  // namespace orvexa::perf
