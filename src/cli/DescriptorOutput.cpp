/*
 * Collects a stream's characters in a fixed buffer and writes them to the descriptor when it
 * fills, on a flush and at destruction, all through one drain loop that keeps the first error.
 */
#include "cli/DescriptorOutput.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvexa::cli {

namespace {

// One write(2) of at most `size` bytes: the bytes written, or -1 with errno.
long WriteSome(int descriptor, const char* bytes, std::size_t size) {
#ifdef _WIN32
  return _write(descriptor, bytes, static_cast<unsigned>(size));
#else
  return static_cast<long>(::write(descriptor, bytes, size));
#endif
}

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
  Drain();
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorOutput::sync() {
  return Drain() ? 0 : -1;
}

// A short write advances next and the loop sends the rest. A write of 0 bytes is recorded as EIO,
// or the loop could spin forever.
bool DescriptorOutput::Drain() {
  const char* next = pbase();
  while (error_ == 0 && next < pptr()) {
    const long written = WriteSome(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written > 0) {
      next += written;
    } else if (written < 0 && errno == EINTR) {
      continue;  // a signal came in; its handler only noted it
    } else {
      error_ = written < 0 ? errno : EIO;
    }
  }
  // The buffer is emptied after a failure too: unwritten characters are dropped, and error_ keeps
  // later drains from writing.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

}  // namespace orvexa::cli
