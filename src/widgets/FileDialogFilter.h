#pragma once

#include <QString>

#include <string_view>

namespace orvexa::widgets {

// A classic file filter, "Description|*.ext" pairs joined by '|' with the
// patterns of one entry separated by ';', as a Qt name filter list:
// "Description (*.ext)" entries joined by ";;". "*.*" means every file and
// becomes "*".
QString ToQtNameFilter(std::string_view classicFilter);

// The suffix a file dialog adds to a name typed without one, from a default
// extension given as "*.ext", ".ext" or "ext": "ext". Empty when none.
QString ToDefaultSuffix(std::string_view defaultExtension);

}  // namespace orvexa::widgets
