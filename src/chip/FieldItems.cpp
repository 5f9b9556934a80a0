/*
 * Keeps the wording of every configuration field in constant tables and looks it up by the field's
 * enumerator value. Each row joins a name, a caption and a view of an item list, and the three
 * accessors return views of that static data, so callers may keep the results without copying.
 */
#include "chip/FieldItems.h"

#include <array>

namespace orvexa::chip {

namespace {

// The table takes its length from kConfigFields: a row too many does not compile, but a missing
// row would leave empty texts at the end.
struct FieldText {
  std::string_view name;
  std::string_view caption;
  std::span<const std::string_view> items;
};

constexpr std::string_view kRegulator[] = {"3.3 V", "3 V"};
constexpr std::string_view kDisabledEnabled[] = {"Disabled", "Enabled"};
// The reverse of kDisabledEnabled: item 0 reads "Enabled" here. AGCdis, PDint and ABRiDis use this
// order, so swapping the two lists would show the opposite setting.
constexpr std::string_view kEnabledDisabled[] = {"Enabled", "Disabled"};
constexpr std::string_view kDutyRatio[] = {"1:128", "1:256", "1:512", "1:1024"};
constexpr std::string_view kDirection[] = {"CW", "CCW"};
constexpr std::string_view kErrorPin[] = {"Analogue error", "Amplitude level"};
constexpr std::string_view kBufSel[] = {"UVW, tacho dir", "Sinusoidal diff."};
// Item i reads 4096 >> i, so item 3 is "512".
constexpr std::string_view kResolution[] = {"4096", "2048", "1024", "512",
                                            "256",  "128",  "64",   "32"};
constexpr std::string_view kPolePairs[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr std::string_view kTachoRange[] = {"2048", "1024", "512", "256", "128", "64", "32", "16"};
constexpr std::string_view kSsi[] = {"Single data, no ring register",
                                     "Ring register, position not refreshed",
                                     "Ring register, position refreshed"};
constexpr std::string_view kDacPeriod[] = {"360°", "180°", "90°", "45°"};
constexpr std::string_view kPinFunction[] = {"Linear voltage", "Tacho"};

// In the order of ConfigField.
constexpr std::array<FieldText, kConfigFields.size()> kFieldTexts{{
    {"REG35", "Regulator voltage", kRegulator},
    {"PDEE", "Autonomous power down mode", kDisabledEnabled},
    {"PDTR", "Power down duty ratio (active : inactive)", kDutyRatio},
    {"AGCdis", "AGC", kEnabledDisabled},
    {"PDint", "Interpolator power", kEnabledDisabled},
    {"SIGN", "Outputs direction", kDirection},
    {"MONAGC", "Error pin function", kErrorPin},
    {"BufSel", "Bufsel", kBufSel},
    {"ABRiDis", "Incremental outputs", kEnabledDisabled},
    {"ACC", "Resolution", kResolution},
    {"UVW", "UVW - number of pole pairs", kPolePairs},
    {"STH", "Tacho measuring range [Hz]", kTachoRange},
    {"SSI", "SSI mode", kSsi},
    {"DAC", "Linear voltage period", kDacPeriod},
    {"DACT", "Vout/Tout pin function", kPinFunction},
}};

}  // namespace

// The enumerator's value is the row number with no range check: 9 selects the ACC row. A new field
// therefore needs its row at the same place in kFieldTexts.
std::span<const std::string_view> ItemTexts(ConfigField field) {
  return kFieldTexts[static_cast<std::size_t>(field)].items;
}

std::string_view FieldCaption(ConfigField field) {
  return kFieldTexts[static_cast<std::size_t>(field)].caption;
}

std::string_view FieldName(ConfigField field) {
  return kFieldTexts[static_cast<std::size_t>(field)].name;
}

}  // namespace orvexa::chip
