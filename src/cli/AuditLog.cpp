#include "cli/AuditLog.h"

#include <cerrno>
#include <cstring>

#include "analysis/JsonWriter.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

std::string ErrorText(const std::filesystem::path& path, int error) {
  return platform::PathText(path) + ": " +
         (error != 0 ? std::strerror(error) : "cannot be written");
}

}  // namespace

std::string AuditLine(const AuditEntry& entry) {
  analysis::JsonWriter json;
  json.BeginObject(analysis::JsonWriter::Layout::Inline)
      .Field("time", entry.time)
      .Field("box", entry.box);
  json.Key("address");
  if (entry.address >= 0) {
    json.Value(entry.address);
  } else {
    json.Value(std::string_view("none"));
  }
  json.Field("file", entry.file)
      .Field("sha256", entry.sha256)
      .Field("result", entry.passed ? "pass" : "fail")
      .Field("differing_bits", entry.differingBits)
      .Field("detail", entry.detail)
      .EndObject();
  std::string line = json.Text();
  while (!line.empty() && line.back() == '\n') {
    line.pop_back();
  }
  return line;
}

std::optional<AuditLog> AuditLog::Open(const std::filesystem::path& path, std::string& error) {
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(path, code);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = platform::PathText(path) + ": not a regular file";
    return std::nullopt;
  }
  AuditLog log(path);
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
  stream_ << line << '\n';
  stream_.flush();
  if (!stream_) {
    error = ErrorText(path_, errno);
    return false;
  }
  return true;
}

}  // namespace orvexa::cli
