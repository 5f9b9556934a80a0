#include "chart/RecordingCsv.h"

#include "chart/IsoTime.h"

namespace orvexa::chart {

std::string RecordingHeader() {
  return std::string(chip::ReadoutCsvHeader()) + ",wall_time\n";
}

std::string RecordingRow(const chip::ReadoutRecord& record, std::uint32_t startTick,
                         std::int64_t wallMs) {
  chip::ReadoutRecord sinceStart = record;
  // Unsigned arithmetic: a wrap of the tick count does no harm.
  sinceStart.timeMs = record.timeMs - startTick;
  return chip::ReadoutCsvRow(sinceStart) + ',' + IsoUtcText(wallMs) + '\n';
}

}  // namespace orvexa::chart
