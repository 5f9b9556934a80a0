#pragma once

#include <array>
#include <streambuf>

namespace orvexa::cli {

// A stream buffer that writes to a file descriptor (stdout) itself, so the
// reason of a failed write is known: EPIPE when the reader of a pipe has
// gone, ENOSPC for a full disk. After a failure nothing more is written.
class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno value of the first failed write, or 0.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes out what the buffer holds; false once a write failed.
  bool Drain();

  int descriptor_;
  std::array<char, 4096> buffer_{};
  int error_ = 0;
};

}  // namespace orvexa::cli
