#include "chart/RecordingFile.h"

#include <cerrno>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <stdio.h>
#else
#include <sys/stat.h>
#endif

namespace orvexa::chart {

namespace {

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Whether the file still has a name in a folder.
bool StillLinked([[maybe_unused]] std::FILE* file) {
#ifdef _WIN32
  // An open file cannot be removed on Windows.
  return true;
#else
  struct stat status {};
  return fstat(fileno(file), &status) != 0 || status.st_nlink > 0;
#endif
}

}  // namespace

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)) {}

RecordingFile& RecordingFile::operator=(RecordingFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
  }
  return *this;
}

RecordingFile::~RecordingFile() {
  Close();
}

std::string RecordingFile::Open(const std::filesystem::path& path) {
  Close();
  errno = 0;
#ifdef _WIN32
  file_ = _wfopen(path.c_str(), L"wb");
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  if (file_ == nullptr) {
    return ErrorText(errno != 0 ? errno : EIO);
  }
  return {};
}

std::string RecordingFile::Write(std::string_view bytes) {
  if (file_ == nullptr) {
    return ErrorText(EBADF);
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0) {
    return ErrorText(errno != 0 ? errno : EIO);
  }
  if (!StillLinked(file_)) {
    return "the file was removed";
  }
  return {};
}

std::string RecordingFile::Close() {
  if (file_ == nullptr) {
    return {};
  }
  errno = 0;
  const int result = std::fclose(std::exchange(file_, nullptr));
  return result == 0 ? std::string() : ErrorText(errno != 0 ? errno : EIO);
}

}  // namespace orvexa::chart
