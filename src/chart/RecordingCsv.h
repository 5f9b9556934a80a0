#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chip/ReadoutRecord.h"

// The lines of a recording: the readout's CSV columns as the command line
// prints them, then the wall-clock time of the readout.
namespace orvexa::chart {

// The header line, with its line end.
std::string RecordingHeader();

// One readout's line, with its line end: time_ms counts from `startTick`,
// the program's tick count when the recording started; `wallMs` is the
// readout's wall-clock time in milliseconds since 1970.
std::string RecordingRow(const chip::ReadoutRecord& record, std::uint32_t startTick,
                         std::int64_t wallMs);

// A note's line, with its line end: laid out as a failed readout's row, its
// text in the magnet_status column where a failed readout has "No reply",
// `sinceStartMs` as time_ms and `wallMs` as the wall-clock time.
std::string RecordingNoteRow(std::string_view text, std::uint32_t sinceStartMs,
                             std::int64_t wallMs);

}  // namespace orvexa::chart
