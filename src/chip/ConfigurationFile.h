#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/InterfaceLink.h"

// The configuration file (".orx"): registers 48 to 55, each word low byte
// first, 16 bytes, no header. A shorter file of whole words supplies the
// first registers only; a longer file supplies its first 16 bytes.
namespace orvexa::chip {

inline constexpr std::size_t kConfigurationWords = 8;  // registers 48 to 55
inline constexpr std::size_t kConfigurationFileBytes = 2 * kConfigurationWords;
inline constexpr std::string_view kConfigurationNotWrittenText =
    "The configuration was not written to the chip.";

// The file's bytes for registers 48 to 55 as `mirror` holds them.
std::string EncodeConfiguration(const std::array<std::uint16_t, link::kRegisterCount>& mirror);

// The words a file supplies for registers 48, 49, …, or nothing when the
// file ends inside a word (an odd length below 16 bytes).
struct DecodedConfiguration {
  bool wholeWords = false;
  std::vector<std::uint16_t> words;  // at most kConfigurationWords
};
DecodedConfiguration DecodeConfiguration(std::string_view bytes);

// The file read and checked whole before any of it is used: the words, or
// an error text that names the file (the file system's, or the odd length).
struct ConfigurationFileContent {
  std::string error;  // empty when `words` holds the file's words
  std::vector<std::uint16_t> words;
  std::uintmax_t fileBytes = 0;  // the file's whole length
};

// Whether the content is what this program saves: exactly 16 bytes.
bool IsSavedConfiguration(const ConfigurationFileContent& content);

// The bus address the content gives the chip, when it supplies register 48.
std::optional<std::uint8_t> AddressOf(const ConfigurationFileContent& content);
ConfigurationFileContent ReadConfigurationFile(const std::filesystem::path& path);

// The address the content would move the chip to when another chip on the
// bus, as the last scan found it, already answers there: writing it would
// leave two chips at one address, and every later write would reach both.
// Nothing when the content keeps the chip's address or moves it to a free one.
std::optional<std::uint8_t> AddressTakenOnBus(const link::SharedState& state,
                                              const ConfigurationFileContent& content);

// RegMirror[48 + k] := words[k]; the registers beyond the words keep their
// values.
void PutConfiguration(link::SharedState& state, const std::vector<std::uint16_t>& words);

// Writes registers 48 to 55 from RegMirror, in this order, and then reads
// the outputs 32 and 33 into RegMirror. The chip answers at the address
// register 48 gives it as soon as that write is acknowledged, so ChipAddress
// follows it and registers 49 to 55 reach the chip there. False at the first
// write that is not acknowledged: the later registers are not written.
bool WriteConfiguration(link::InterfaceLink& link);

}  // namespace orvexa::chip
