/*
 * Keeps one operating-system file descriptor and turns the outcome of each call on it into a text,
 * empty for success. The two platform blocks define the same four helpers, so the members below
 * them are free of platform code. A descriptor of -1 means that no file is open; moving and
 * closing swap it in, so a descriptor has one owner and is closed once.
 */
#include "chart/RecordingFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvexa::chart {

namespace {

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

#ifdef _WIN32
int OpenForWriting(const std::filesystem::path& path) {
  // Binary mode keeps each '\n' a single byte instead of "\r\n".
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Bytes written by one call, or -1.
long long WriteSome(int descriptor, std::string_view bytes) {
  // _write takes an unsigned count but returns an int, so a larger request is split by the loop in
  // Write().
  constexpr std::size_t kMostInOneCall = 1U << 30;
  const auto count = static_cast<unsigned>(std::min(bytes.size(), kMostInOneCall));
  return _write(descriptor, bytes.data(), count);
}

int CloseDescriptor(int descriptor) {
  return _close(descriptor);
}

// An open file cannot be removed on Windows.
bool StillLinked(int) {
  return true;
}
#else
int OpenForWriting(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

long long WriteSome(int descriptor, std::string_view bytes) {
  return ::write(descriptor, bytes.data(), bytes.size());
}

int CloseDescriptor(int descriptor) {
  return ::close(descriptor);
}

// Whether the file still has a name in a folder.
bool StillLinked(int descriptor) {
  struct stat status {};
  // If fstat fails, the file counts as still there; a renamed one keeps its link and passes too.
  return fstat(descriptor, &status) != 0 || status.st_nlink > 0;
}
#endif

}  // namespace

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

RecordingFile& RecordingFile::operator=(RecordingFile&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

RecordingFile::~RecordingFile() {
  Close();
}

std::string RecordingFile::Open(const std::filesystem::path& path) {
  Close();
  errno = 0;
  descriptor_ = OpenForWriting(path);
  if (descriptor_ < 0) {
    // EIO fills in when errno was left at 0, so a failure still gives a reason.
    return ErrorText(errno != 0 ? errno : EIO);
  }
  return {};
}

std::string RecordingFile::Write(std::string_view bytes) {
  if (descriptor_ < 0) {
    return ErrorText(EBADF);
  }
  while (!bytes.empty()) {
    errno = 0;
    const long long written = WriteSome(descriptor_, bytes);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A result of 0 counts as a failure, or the loop might never end. A short write goes on: 4 of
    // 10 bytes taken leaves 6.
    if (written <= 0) {
      return ErrorText(errno != 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (!StillLinked(descriptor_)) {
    return "the file was removed";
  }
  return {};
}

std::string RecordingFile::Close() {
  if (descriptor_ < 0) {
    return {};
  }
  errno = 0;
  // The descriptor is forgotten even if closing fails, as its number may already belong to another
  // file.
  const int result = CloseDescriptor(std::exchange(descriptor_, -1));
  return result == 0 ? std::string() : ErrorText(errno != 0 ? errno : EIO);
}

}  // namespace orvexa::chart
