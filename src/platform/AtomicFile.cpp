#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/PathText.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvexa::platform {

namespace fs = std::filesystem;

namespace {

// As many links in a row as Linux follows before it gives up.
constexpr int kMaxLinksFollowed = 40;
constexpr int kTemporaryNameAttempts = 100;

std::error_code LastError() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// The file a save to `path` replaces: `path` itself, or the file at the end
// of its chain of symbolic links, which need not exist yet.
std::error_code FollowLinks(fs::path& path) {
  for (int followed = 0;; ++followed) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) {
      return {};
    }
    if (followed == kMaxLinksFollowed) {
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    const fs::path target = fs::read_symlink(path, error);
    if (error) {
      return error;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// The temporary file's name depends on nothing of the target's, so a long
// name or one the system encodes oddly cannot make it fail or go astray.
fs::path TemporaryName(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const int process = _getpid();
#else
  const int process = static_cast<int>(::getpid());
#endif
  return folder / (".orvexa-" + std::to_string(process) + "-" + std::to_string(counter++) + ".tmp");
}

// A new file, opened for writing by its wide name on Windows, with the
// default permissions; -1 and errno on failure.
int CreateNewFile(const fs::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int written = ::_write(file, bytes.data(), chunk);
#else
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
#endif
    if (written <= 0) {
      if (written == 0) {
        errno = EIO;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The file's bytes on the disk, not only in the system's cache: a rename is
// often written before the data it names, and a power cut in between leaves
// an empty file under the target's name.
bool SyncFile(int file) {
#ifdef _WIN32
  return ::_commit(file) == 0;  // FlushFileBuffers
#else
  for (;;) {
    if (::fsync(file) == 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
#endif
}

// The temporary file under the target's name, the new folder entry written
// through to the disk.
std::error_code ReplaceWith(const fs::path& temporary, const fs::path& target) {
#ifdef _WIN32
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  }
  return {};
#else
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    return error;
  }
  // The folder holds the new entry; until it is on the disk, a power cut can
  // bring back the old one, or none. The file is replaced whatever the
  // answer, and some file systems cannot flush a folder, so a failure here
  // is no failed save.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    static_cast<void>(SyncFile(directory));
    ::close(directory);
  }
  return {};
#endif
}

bool CloseFile(int file) {
#ifdef _WIN32
  return ::_close(file) == 0;
#else
  return ::close(file) == 0;
#endif
}

// The replaced file's permission bits, given to the new file before a byte
// is in it; the umask does not narrow them down.
bool CopyPermissions(int file, fs::perms perms) {
#ifdef _WIN32
  (void)file;
  (void)perms;
  return true;
#else
  return ::fchmod(file, static_cast<mode_t>(perms & fs::perms::all)) == 0;
#endif
}

std::string ErrorText(const fs::path& path, const std::error_code& error) {
  return PathText(path) + ": " + error.message();
}

}  // namespace

std::string WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  fs::path target = path;
  if (const std::error_code error = FollowLinks(target)) {
    return ErrorText(path, error);
  }
  std::error_code error;
  const fs::file_status existing = fs::status(target, error);
  if (fs::is_directory(existing)) {
    return ErrorText(path, std::make_error_code(std::errc::is_a_directory));
  }
  // A device or a pipe is no file to replace: renaming over it would remove
  // it from its folder.
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    return ErrorText(path, std::make_error_code(std::errc::invalid_argument));
  }

  fs::path temporary;
  int file = -1;
  for (int attempt = 0; file < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = TemporaryName(target.parent_path());
    errno = 0;
    file = CreateNewFile(temporary);
    if (file < 0 && errno != EEXIST) {
      break;
    }
  }
  if (file < 0) {
    return ErrorText(path, LastError());
  }

  errno = 0;
  bool written = true;
  if (fs::exists(existing)) {
    written = CopyPermissions(file, existing.permissions());
  }
  written = written && WriteAll(file, bytes) && SyncFile(file);
  const std::error_code writeError = LastError();
  errno = 0;
  const bool closed = CloseFile(file);
  if (!written || !closed) {
    const std::error_code cause = written ? LastError() : writeError;
    fs::remove(temporary, error);
    return ErrorText(path, cause);
  }
  if (const std::error_code replaceError = ReplaceWith(temporary, target)) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return ErrorText(path, replaceError);
  }
  return {};
}

}  // namespace orvexa::platform
