/*
 * Writes a capture through a file stream and turns failures into text. Each operation clears errno
 * first, so that the reason given is not left over from an earlier one.
 */
#include "capture/CaptureFile.h"

#include <cerrno>
#include <system_error>

namespace orvexa::capture {

namespace {

// The reason the last operation failed, as the system tells it.
std::string LastError() {
  // A stream can fail without setting errno; EIO then stands in, so the text still names an error.
  return std::generic_category().message(errno != 0 ? errno : EIO);
}

}  // namespace

std::string CaptureFile::Open(const std::filesystem::path& path) {
  errno = 0;
  out_.open(path, std::ios::binary | std::ios::trunc);
  return out_.is_open() ? std::string() : LastError();
}

std::string CaptureFile::Write(std::string_view bytes) {
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
  return out_.good() ? std::string() : LastError();
}

std::string CaptureFile::Close() {
  // Closing an unopened stream would set its fail bit and be reported as an error.
  if (!out_.is_open()) {
    return {};
  }
  errno = 0;
  out_.close();
  return out_.fail() ? LastError() : std::string();
}

}  // namespace orvexa::capture
