/*
 * Appends records to a log file, one JSON object per line. AuditLine builds the text,
 * AuditLog::Open checks the path and opens the stream, and Append writes and flushes one line at a
 * time. The flag lineOpen_ carries an unfinished last line from Open to the first Append.
 */
#include "cli/AuditLog.h"

#include <cerrno>
#include <cstring>

#include "analysis/JsonWriter.h"
#include "cli/JsonLine.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

std::string ErrorText(const std::filesystem::path& path, int error) {
  return platform::PathText(path) + ": " +
         (error != 0 ? std::strerror(error) : "cannot be written");
}

// Whether the file's last byte is something other than a line end.
bool EndsInsideALine(const std::filesystem::path& path) {
  // Opening at the end makes tellg the file size, so a missing or empty file counts as having no
  // open line.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) {
    return false;
  }
  in.seekg(-1, std::ios::end);
  char last = '\n';
  in.get(last);
  return in && last != '\n';
}

}  // namespace

std::string AuditLine(const AuditRecord& record) {
  analysis::JsonWriter json;
  json.BeginObject(analysis::JsonWriter::Layout::Inline)
      .Field("event", record.event)
      .Field("run", record.run)
      .Field("time", record.time)
      .Field("program_version", record.programVersion)
      .Field("virtual", record.virtualBox);
  ValueOrNull(json.Key("box"), record.box);
  ValueOrNull(json.Key("address"), record.address);
  json.Field("file", record.file).Field("sha256", record.sha256).Field("written", record.written);
  ValueOrNull(json.Key("read_back"), record.readBack);
  ValueOrNull(json.Key("eeprom_read_back"), record.eepromReadBack);
  json.Field("result", record.result)
      .Field("step", record.step)
      .Field("reason", record.reason)
      .Field("differing_bits", record.differingBits)
      .EndObject();
  return OneLineJson(json.Text());
}

std::optional<AuditLog> AuditLog::Open(const std::filesystem::path& path, std::string& error) {
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(path, code);
  // A path that does not exist passes this test, and opening it for appending below creates the
  // file.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = platform::PathText(path) + ": not a regular file";
    return std::nullopt;
  }
  AuditLog log(path);
  log.lineOpen_ = EndsInsideALine(path);
  // Cleared first so that ErrorText cannot report an older, unrelated error; if it is still 0
  // after a failure, the general wording is used.
  errno = 0;
  log.stream_.open(path, std::ios::binary | std::ios::app);
  if (!log.stream_) {
    error = ErrorText(path, errno);
    return std::nullopt;
  }
  return log;
}

bool AuditLog::Append(const std::string& line, std::string& error) {
  errno = 0;
  // Ends the leftover partial line first, otherwise the new record would be glued to it and
  // neither could be parsed.
  if (lineOpen_) {
    stream_ << '\n';
  }
  stream_ << line << '\n';
  // Flushing brings a write error to light before success is reported. The stream's error state is
  // not cleared, so later calls fail too.
  stream_.flush();
  if (!stream_) {
    error = ErrorText(path_, errno);
    return false;
  }
  lineOpen_ = false;
  return true;
}

}  // namespace orvexa::cli
