#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace orvexa::cli {

// One record of the audit log: `program` writes one when a run starts and
// one when it ends, with the same keys and the same type for each key in
// every record (a text, or null where a value is not known). The log's
// format is described in the README.
struct AuditRecord {
  std::string event;  // "start" or "end"
  std::string run;    // the run's id, the same in its start and end records
  std::string time;   // ISO 8601, UTC, with milliseconds
  std::string programVersion;
  bool virtualBox = false;
  std::optional<std::string> box;  // serial number; null until a box was opened
  std::optional<int> address;      // chip bus address; null until a chip was served
  std::string file;                // as given; bytes that are no UTF-8 escaped
  std::string sha256;              // of the file's 16 bytes
  std::string written;             // the file's 16 bytes in hexadecimal
  // Registers 48 to 55 and EEPROM 0 to 7 as read back after the reload, as
  // the file's 16 bytes would hold them; null when not read back.
  std::optional<std::string> readBack;
  std::optional<std::string> eepromReadBack;
  std::string result;  // "started", "pass", "fail" or "interrupted"
  std::string step;    // the step reached
  std::string reason;  // why it failed or was interrupted; empty otherwise
  int differingBits = 0;
};

// The record as one line of JSON, without the line end.
std::string AuditLine(const AuditRecord& record);

// The audit log, opened for appending: lines are only ever added at its
// end, never rewritten. Opening refuses what is no regular file (a folder,
// a pipe that would block) and creates a missing file.
class AuditLog {
 public:
  // The log, or nothing with `error` set.
  static std::optional<AuditLog> Open(const std::filesystem::path& path, std::string& error);

  // Appends `line` and a line end, and flushes it; false with `error` set
  // when that failed. A log whose last line lacks its line end (a run
  // killed while writing, an editor) gets one first, so no record is glued
  // to another.
  bool Append(const std::string& line, std::string& error);

 private:
  explicit AuditLog(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
  std::ofstream stream_;
  bool lineOpen_ = false;
};

}  // namespace orvexa::cli
