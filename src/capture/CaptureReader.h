#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureHeader.h"
#include "capture/CaptureRecords.h"
#include "capture/DriverCall.h"

namespace orvexa::capture {

// A capture file's content.
struct Capture {
  CaptureHeader header;
  std::vector<DriverCall> calls;
  // Nothing when the capture was cut short.
  std::optional<CaptureEnd> end;
};

// A capture, or what is wrong with the file and on which line.
struct CaptureReading {
  std::optional<Capture> capture;
  std::size_t errorLine = 0;  // from 1
  std::string error;          // "line 3: ..."
};

// Reads a whole capture. Every line must be a record of the format, the
// header first, the calls numbered from 1 without a gap and in the order of
// their start times, nothing after the end line, and the last line ended:
// a file that ends inside a line was cut off while it was written.
CaptureReading ParseCapture(std::string_view text);
CaptureReading ReadCapture(const std::filesystem::path& file);

}  // namespace orvexa::capture
