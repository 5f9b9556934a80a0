#pragma once

#include <span>
#include <string_view>

#include "chip/ConfigFields.h"

namespace orvexa::chip {

// The items of a field's control, in item order, as the settings controls
// show them: "4096" … "32" for ACC, "CW" and "CCW" for SIGN.
std::span<const std::string_view> ItemTexts(ConfigField field);

// The field's name as the main window's settings call it: the caption of
// its radio group without the frame's spaces ("Resolution", "SSI mode").
std::string_view FieldCaption(ConfigField field);

// The field's name where the fields are listed by name: the register map's
// bit-field name ("REG35", "PDEE", … "ACC", "SSI", … "DACT").
std::string_view FieldName(ConfigField field);

}  // namespace orvexa::chip
