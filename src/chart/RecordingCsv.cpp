#include "chart/RecordingCsv.h"

#include "platform/IsoTime.h"

namespace orvexa::chart {

namespace {

// A text as one CSV field on one line.
std::string CsvField(std::string_view text) {
  std::string field;
  bool quoted = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      field += ' ';
      continue;
    }
    quoted = quoted || c == ',' || c == '"';
    field += c;
    if (c == '"') {
      field += '"';
    }
  }
  return quoted ? '"' + field + '"' : field;
}

}  // namespace

std::string RecordingHeader() {
  return std::string(chip::ReadoutCsvHeader()) + ",wall_time\n";
}

std::string RecordingRow(const chip::ReadoutRecord& record, std::uint32_t startTick,
                         std::int64_t wallMs) {
  chip::ReadoutRecord sinceStart = record;
  // Unsigned arithmetic: a wrap of the tick count does no harm.
  sinceStart.timeMs = record.timeMs - startTick;
  return chip::ReadoutCsvRow(sinceStart) + ',' + platform::IsoUtcText(wallMs) + '\n';
}

std::string RecordingNoteRow(std::string_view text, std::uint32_t sinceStartMs,
                             std::int64_t wallMs) {
  // The failed readout's row gives the columns; its status text makes way
  // for the note.
  std::string row = chip::ReadoutCsvRow(chip::FailedReadout(sinceStartMs));
  const std::size_t status = row.find(chip::kNoReplyStatus);
  row.replace(status, chip::kNoReplyStatus.size(), CsvField(text));
  return row + ',' + platform::IsoUtcText(wallMs) + '\n';
}

}  // namespace orvexa::chart
