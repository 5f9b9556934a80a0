/*
 * Captures a readout as plain values and prints it as a CSV row or a JSON object. RecordReadout
 * fills a record from the register mirror, while FailedReadout keeps only the time. The header and
 * both writers walk the same kColumns table and the writers take their cell texts from CellText,
 * so names, order and number formats agree between the two outputs.
 */
#include "chip/ReadoutRecord.h"

#include <array>

#include "chip/NumberFormat.h"
#include "chip/RegisterMap.h"

namespace orvexa::chip {

namespace {

// Every column: its name and its text for a valid record.
struct Column {
  std::string_view name;
  // True for text columns; the others are written into JSON bare, as numbers.
  bool quotedInJson;
  std::string (*text)(const ReadoutRecord&);
};

// The order here is the order of the CSV fields and JSON keys. Adding a column needs only a row
// here, but CellText picks out "time_ms" and "magnet_status" by name, so renaming either must be
// done there too.
const std::array<Column, 9> kColumns{{
    {"time_ms", false, [](const ReadoutRecord& r) { return FormatInteger(r.timeMs); }},
    {"relative_counts", false,
     [](const ReadoutRecord& r) { return FormatInteger(r.relativeCounts); }},
    {"resolution", false, [](const ReadoutRecord& r) { return FormatInteger(r.resolution); }},
    {"degrees", false, [](const ReadoutRecord& r) { return FormatFixed(r.Degrees(), 2); }},
    {"absolute_counts", false,
     [](const ReadoutRecord& r) { return FormatInteger(r.absoluteCounts); }},
    {"magnet_status", true, [](const ReadoutRecord& r) { return std::string(r.magnet.text); }},
    {"speed_hz", false, [](const ReadoutRecord& r) { return FormatFixed(r.speedHz, 2); }},
    {"speed_rpm", false, [](const ReadoutRecord& r) { return FormatFixed(r.SpeedRpm(), 1); }},
    {"agc_percent", false, [](const ReadoutRecord& r) { return FormatFixed(r.agcPercent, 1); }},
}};

// The text of a column, or nothing for a failed readout's value columns.
std::string CellText(const Column& column, const ReadoutRecord& record, bool& present) {
  // `present` separates a missing value from a text: JSON needs null for it, whereas CSV simply
  // leaves the field empty.
  present = true;
  if (record.valid || column.name == "time_ms") {
    return column.text(record);
  }
  if (column.name == "magnet_status") {
    return std::string(kNoReplyStatus);
  }
  present = false;
  return {};
}

}  // namespace

double ReadoutRecord::Degrees() const {
  // Uses the unshifted position, so a coarse resolution costs no precision: raw 1024 is 90 degrees
  // even when 10-bit resolution makes relativeCounts 256.
  return static_cast<double>(rawPosition) / kPositionSteps * 360.0;
}

ReadoutRecord RecordReadout(const link::SharedState& state, std::uint32_t timeMs) {
  const std::uint16_t reg32 = state.RegMirror[kRegRelativePosition];
  const std::uint16_t reg34 = state.RegMirror[kRegMagnetStatus];
  const std::uint16_t reg35 = state.RegMirror[kRegTacho];
  ReadoutRecord record;
  record.timeMs = timeMs;
  record.valid = true;
  record.relativeCounts = RelativePositionCounts(reg32, state.ResolutionBits);
  record.resolution = state.ResolutionCounts;
  record.rawPosition = static_cast<std::uint16_t>(reg32 & kPositionMask);
  record.absoluteCounts =
      static_cast<std::uint16_t>(state.RegMirror[kRegAbsolutePosition] & kPositionMask);
  record.magnet = MagnetStatusOf(reg34);
  record.speedHz = TachoHz(reg35, state.TachoFullScale);
  record.agcPercent = AgcPercent(reg34, reg35);
  return record;
}

ReadoutRecord FailedReadout(std::uint32_t timeMs) {
  // `valid` stays false from its default, and that makes CellText withhold the measured values.
  ReadoutRecord record;
  record.timeMs = timeMs;
  return record;
}

std::string_view ReadoutCsvHeader() {
  // Built once on the first call and kept for the rest of the program, so the returned view stays
  // valid.
  static const std::string header = [] {
    std::string names;
    for (const Column& column : kColumns) {
      if (!names.empty()) {
        names += ',';
      }
      names += column.name;
    }
    return names;
  }();
  return header;
}

std::string ReadoutCsvRow(const ReadoutRecord& record) {
  std::string row;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (i != 0) {
      row += ',';
    }
    bool present = false;
    // `present` is ignored because a missing value is already empty text. A failure at 250 ms
    // gives "250,,,,,No reply,,,", which still has all nine fields.
    row += CellText(kColumns[i], record, present);
  }
  return row;
}

std::string ReadoutJsonObject(const ReadoutRecord& record) {
  std::string object = "{";
  for (const Column& column : kColumns) {
    // The opening brace counts as one character, so a longer text means that a member has already
    // been written.
    if (object.size() > 1) {
      object += ',';
    }
    object += '"';
    object += column.name;
    object += "\":";
    bool present = false;
    const std::string text = CellText(column, record, present);
    if (!present) {
      object += "null";
    } else if (column.quotedInJson) {
      object += '"' + text + '"';  // the status texts hold no quote or backslash
    } else {
      object += text;
    }
  }
  return object + "}";
}

}  // namespace orvexa::chip
