#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define ORVEXA_GETPID _getpid
#else
#include <unistd.h>
#define ORVEXA_GETPID getpid
#endif

namespace orvexa {

namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(ORVEXA_GETPID()) + "-" + std::to_string(counter++);
  return temporary;
}

std::string ErrorText(const std::filesystem::path& path, const std::error_code& error) {
  return path.string() + ": " + error.message();
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return ErrorText(path, std::make_error_code(std::errc::is_a_directory));
  }
  const std::filesystem::path temporary = TemporaryBeside(path);
  std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
  if (file == nullptr) {
    return ErrorText(path, std::error_code(errno, std::generic_category()));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int cause = written ? errno : writeErrno;
    std::filesystem::remove(temporary, error);
    return ErrorText(path, std::error_code(cause, std::generic_category()));
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return ErrorText(path, error);
  }
  return {};
}

}  // namespace orvexa
