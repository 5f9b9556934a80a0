// The configuration file loader on arbitrary file bytes: the file is checked
// whole before any of it is used; a file that ends inside a word (an odd
// length below 16 bytes) yields nothing but an error; any other yields its
// first min(length / 2, 8) words, low byte first, which replace exactly as
// many registers from 48 on; reading leaves the file as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "chip/ConfigurationFile.h"

namespace {

constexpr std::size_t kFirstRegister = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvexa;
  static const fuzz::ScratchFolder folder;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path path = folder.Path() / "configuration.orx";
  fuzz::WriteBytes(path, bytes);

  const chip::ConfigurationFileContent content = chip::ReadConfigurationFile(path);
  ORVEXA_FUZZ_CHECK(fuzz::ReadBytes(path) == bytes, "loading leaves the file as it was");
  const chip::DecodedConfiguration decoded = chip::DecodeConfiguration(bytes);
  const bool endsInsideWord = size < chip::kConfigurationFileBytes && size % 2 != 0;
  ORVEXA_FUZZ_CHECK(decoded.wholeWords != endsInsideWord, "the bytes' check");
  if (endsInsideWord) {
    ORVEXA_FUZZ_CHECK(!content.error.empty() && content.words.empty() && decoded.words.empty(),
                      "a file ending inside a word yields nothing");
    return 0;
  }
  ORVEXA_FUZZ_CHECK(content.error.empty(), "a file of whole words loads");
  ORVEXA_FUZZ_CHECK(content.words == decoded.words, "the file yields what its bytes decode to");
  const std::size_t wordCount = std::min(size / 2, chip::kConfigurationWords);
  ORVEXA_FUZZ_CHECK(content.words.size() == wordCount, "one word per two bytes, at most eight");
  for (std::size_t k = 0; k < wordCount; ++k) {
    const auto low = static_cast<std::uint8_t>(bytes[2 * k]);
    const auto high = static_cast<std::uint8_t>(bytes[2 * k + 1]);
    ORVEXA_FUZZ_CHECK(content.words[k] == (high << 8 | low), "each word is stored low byte first");
  }

  link::SharedState state;
  for (std::size_t reg = 0; reg < state.RegMirror.size(); ++reg) {
    state.RegMirror[reg] = static_cast<std::uint16_t>(0xA500 + reg);
  }
  const auto before = state.RegMirror;
  chip::PutConfiguration(state, content.words);
  for (std::size_t reg = 0; reg < state.RegMirror.size(); ++reg) {
    const bool supplied = reg >= kFirstRegister && reg - kFirstRegister < wordCount;
    ORVEXA_FUZZ_CHECK(
        state.RegMirror[reg] == (supplied ? content.words[reg - kFirstRegister] : before[reg]),
        "the file's words replace registers 48 on, and no others");
  }
  const std::string saved = chip::EncodeConfiguration(state.RegMirror);
  ORVEXA_FUZZ_CHECK(saved.size() == chip::kConfigurationFileBytes, "a saved file is 16 bytes");
  ORVEXA_FUZZ_CHECK(std::string_view(saved).substr(0, 2 * wordCount) ==
                        std::string_view(bytes).substr(0, 2 * wordCount),
                    "saving gives back the words the file supplied");
  return 0;
}
