#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace orvexa::chart::testing {

// A disk that stalls, for a recording to write to: a FIFO whose reader is
// the test. It starts full, so that the recording's first write already
// waits, and takes the recording's bytes only when the test reads them.
class StalledDisk {
 public:
  explicit StalledDisk(std::filesystem::path path) : path_(std::move(path)) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader_, 0);
    // Lines of filler until the pipe takes no more: a write this short goes
    // into a pipe whole or not at all.
    const int filler = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(filler, 0);
    const std::string line(kFillerLine - 1, '#');
    while (write(filler, (line + '\n').data(), kFillerLine) == static_cast<ssize_t>(kFillerLine)) {
      fillerBytes_ += kFillerLine;
    }
    close(filler);
  }
  ~StalledDisk() {
    close(reader_);
    std::filesystem::remove(path_);
  }
  StalledDisk(const StalledDisk&) = delete;
  StalledDisk& operator=(const StalledDisk&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // What the recording got into the file so far, taken in one read: a
  // writer waiting for room cannot add to the pipe while it is read.
  std::string TakeWhatIsThere() {
    std::string buffer(std::size_t{1} << 20, '\0');
    const ssize_t got = read(reader_, buffer.data(), buffer.size());
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return WithoutFiller(std::move(buffer));
  }

  // Lets the disk take `bytes` more before it stalls again.
  void MakeRoom(std::size_t bytes) {
    std::string buffer(std::min(bytes, fillerBytes_), '\0');
    const ssize_t got = read(reader_, buffer.data(), buffer.size());
    EXPECT_EQ(got, static_cast<ssize_t>(buffer.size()));
    fillerBytes_ -= buffer.size();
  }

  // The disk goes on: everything the recording writes until it closes the
  // file.
  std::string TakeUntilClosed() {
    std::string taken;
    char buffer[4096];
    for (;;) {
      pollfd ready{reader_, POLLIN, 0};
      if (poll(&ready, 1, kGiveUpMs) <= 0) {
        ADD_FAILURE() << "the recording did not close the file";
        break;
      }
      const ssize_t got = read(reader_, buffer, sizeof buffer);
      if (got <= 0) {
        break;  // no writer left: the file was closed
      }
      taken.append(buffer, static_cast<std::size_t>(got));
    }
    return WithoutFiller(std::move(taken));
  }

 private:
  static constexpr std::size_t kFillerLine = 64;
  static constexpr int kGiveUpMs = 10000;

  std::string WithoutFiller(std::string bytes) {
    const std::size_t filler = std::min(fillerBytes_, bytes.size());
    fillerBytes_ -= filler;
    return bytes.substr(filler);
  }

  std::filesystem::path path_;
  int reader_ = -1;
  std::size_t fillerBytes_ = 0;
};

// The rows of a recording's bytes: its lines but the header.
inline std::size_t RowsIn(const std::string& bytes) {
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return lines == 0 ? 0 : lines - 1;
}

}  // namespace orvexa::chart::testing
