#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orvexa::cli {

// One run of `program` as the audit log keeps it.
struct AuditEntry {
  std::string time;  // ISO 8601, UTC
  std::string box;   // serial number, empty when no box was opened
  int address = -1;  // chip bus address, -1 when no chip was served
  std::string file;
  std::string sha256;
  bool passed = false;
  int differingBits = 0;
  std::string detail;  // why it failed, or empty
};

// The entry as one line of JSON, without the line end.
std::string AuditLine(const AuditEntry& entry);

// The audit log, opened for appending: lines are only ever added at its
// end, never rewritten. Opening refuses what is no regular file (a folder,
// a pipe that would block) and creates a missing file.
class AuditLog {
 public:
  // The log, or nothing with `error` set.
  static std::optional<AuditLog> Open(const std::filesystem::path& path, std::string& error);

  // Appends `line` and a line end, and flushes it; false with `error` set
  // when that failed.
  bool Append(const std::string& line, std::string& error);

 private:
  explicit AuditLog(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
  std::ofstream stream_;
};

}  // namespace orvexa::cli
