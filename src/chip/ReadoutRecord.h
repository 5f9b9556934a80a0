#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chip/Readout.h"
#include "link/USBtoOrvexa_Variables.h"

// One readout as a row of data: what the command line prints and the chart
// records. The values are the readout's own (the same decimals as the
// window's labels), so a record holds everything the window showed; the raw
// twelve bits of both positions are kept as counts, so nothing is lost.
namespace orvexa::chip {

struct ReadoutRecord {
  std::uint32_t timeMs = 0;  // since the start of the run
  bool valid = false;        // false: the readout failed and only timeMs holds
  std::int32_t relativeCounts = 0;
  std::int32_t resolution = 0;       // ResolutionCounts, 0 before any configuration
  std::uint16_t rawPosition = 0;     // register 32 bits 0 to 11
  std::uint16_t absoluteCounts = 0;  // register 33 bits 0 to 11
  MagnetStatus magnet{};
  double speedHz = 0.0;
  double agcPercent = 0.0;

  double Degrees() const;
  double SpeedRpm() const { return speedHz * 60.0; }
};

// The output registers in `state.RegMirror` with the derived values of
// `state`, as read at `timeMs`.
ReadoutRecord RecordReadout(const link::SharedState& state, std::uint32_t timeMs);
// A readout that failed at `timeMs`.
ReadoutRecord FailedReadout(std::uint32_t timeMs);

// The magnet status column of a failed readout.
inline constexpr std::string_view kNoReplyStatus = "No reply";

// "time_ms,relative_counts,resolution,degrees,absolute_counts,magnet_status,
// speed_hz,speed_rpm,agc_percent", without a line end.
std::string_view ReadoutCsvHeader();
// One row in the header's order, without a line end; a failed readout has
// its time, kNoReplyStatus and empty fields.
std::string ReadoutCsvRow(const ReadoutRecord& record);
// One JSON object with the header's names as keys; a failed readout has null
// values and kNoReplyStatus.
std::string ReadoutJsonObject(const ReadoutRecord& record);

}  // namespace orvexa::chip
