/*
 * Carries registers 48 to 55 between RegMirror, a file and the chip. Reading a file leaves the
 * shared state alone: the result is an error or decoded words, which can be examined before
 * PutConfiguration copies them into the mirror. WriteConfiguration sends what the mirror holds, so
 * new words have to be put there first.
 */
#include "chip/ConfigurationFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "chip/RegisterMap.h"
#include "platform/PathText.h"

namespace orvexa::chip {

namespace {

std::string ErrorText(const std::filesystem::path& path, const std::string& message) {
  return platform::PathText(path) + ": " + message;
}

// A stream can fail without setting errno; EIO then keeps the message from reporting success.
std::string ErrnoText(int error) {
  return std::error_code(error != 0 ? error : EIO, std::generic_category()).message();
}

}  // namespace

std::string EncodeConfiguration(const std::array<std::uint16_t, link::kRegisterCount>& mirror) {
  std::string bytes;
  bytes.reserve(kConfigurationFileBytes);
  for (std::size_t k = 0; k < kConfigurationWords; ++k) {
    const std::uint16_t word = mirror[kRegConfig0 + k];
    bytes.push_back(static_cast<char>(word & 0xFF));
    bytes.push_back(static_cast<char>(word >> 8));
  }
  return bytes;
}

DecodedConfiguration DecodeConfiguration(std::string_view bytes) {
  // 15 bytes are refused, but 17 pass, because the odd byte lies beyond the 16 that count.
  if (bytes.size() < kConfigurationFileBytes && bytes.size() % 2 != 0) {
    return {};
  }
  DecodedConfiguration decoded{true, {}};
  const std::size_t words = std::min(bytes.size() / 2, kConfigurationWords);
  for (std::size_t k = 0; k < words; ++k) {
    const auto low = static_cast<std::uint8_t>(bytes[2 * k]);
    // Where char is signed, a byte from 0x80 up would otherwise widen to a negative number and
    // spoil the combined word. Bytes 0x34, 0x12 give 0x1234.
    const auto high = static_cast<std::uint8_t>(bytes[2 * k + 1]);
    decoded.words.push_back(static_cast<std::uint16_t>(high << 8 | low));
  }
  return decoded;
}

ConfigurationFileContent ReadConfigurationFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file passes both checks below, and the failed opening reports it.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) {
    return {ErrorText(path, std::make_error_code(std::errc::is_a_directory).message()), {}};
  }
  // Opening a pipe waits for a writer, and a device may never end: only a
  // regular file is read.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return {ErrorText(path, "not a regular file"), {}};
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return {ErrorText(path, ErrnoText(errno)), {}};
  }
  const std::uintmax_t fileBytes = std::filesystem::file_size(path, error);
  // Only the first 16 bytes count, so a longer file is not read further.
  std::string bytes(kConfigurationFileBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than 16 bytes sets eofbit and failbit but not badbit, so it is no error here;
  // gcount then gives its real length.
  if (file.bad()) {
    return {ErrorText(path, ErrnoText(errno)), {}};
  }
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  DecodedConfiguration decoded = DecodeConfiguration(bytes);
  if (!decoded.wholeWords) {
    return {
        ErrorText(path, "the length is odd, and a configuration file holds whole 16-bit words."),
        {}};
  }
  // If the size could not be had, the count of bytes read stands in for it.
  return {{}, std::move(decoded.words), error ? bytes.size() : fileBytes};
}

bool IsSavedConfiguration(const ConfigurationFileContent& content) {
  // The word count alone is not enough: a 20-byte file also yields eight words.
  return content.error.empty() && content.fileBytes == kConfigurationFileBytes &&
         content.words.size() == kConfigurationWords;
}

std::optional<std::uint8_t> AddressOf(const ConfigurationFileContent& content) {
  if (content.words.empty()) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(content.words.front() & kAddressMask);
}

std::optional<std::uint8_t> AddressTakenOnBus(const link::SharedState& state,
                                              const ConfigurationFileContent& content) {
  const std::optional<std::uint8_t> address = AddressOf(content);
  // The chip's own address is let through first, since the scan list may contain it.
  if (!address || *address == state.ChipAddress ||
      std::find(state.FoundAddresses.begin(), state.FoundAddresses.end(), *address) ==
          state.FoundAddresses.end()) {
    return std::nullopt;
  }
  return address;
}

void PutConfiguration(link::SharedState& state, const std::vector<std::uint16_t>& words) {
  for (std::size_t k = 0; k < words.size() && k < kConfigurationWords; ++k) {
    state.RegMirror[kRegConfig0 + k] = words[k];
  }
}

bool WriteConfiguration(link::InterfaceLink& link) {
  link::SharedState& state = link.State();
  for (std::size_t k = 0; k < kConfigurationWords; ++k) {
    const auto reg = static_cast<std::uint8_t>(kRegConfig0 + k);
    if (!link.WriteRegister(state.ChipAddress, reg, state.RegMirror[reg])) {
      return false;
    }
    if (reg == kRegConfig0) {
      // With ChipAddress 1 and register 48 holding address 5, the first write goes to 1 and the
      // other seven to 5.
      state.ChipAddress = static_cast<std::uint8_t>(state.RegMirror[reg] & kAddressMask);
    }
  }
  // The configuration is already written here, so a failure of these two reads does not change the
  // result.
  link.ReadRegister(state.ChipAddress, kRegRelativePosition);
  link.ReadRegister(state.ChipAddress, kRegAbsolutePosition);
  return true;
}

}  // namespace orvexa::chip
