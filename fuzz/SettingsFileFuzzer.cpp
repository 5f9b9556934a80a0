// The settings file reader and writer on arbitrary file bytes. The input
// gives a section name, a key (one of the program's or any), a value and a
// selector at its end (FuzzedDataProvider's layout); the rest is the file.
// Reading never fails whatever the bytes; a write either replaces the file
// with one from which every key reads back as before and the written key
// reads back as written, or reports a reason and leaves the file byte for
// byte as it was; nothing else is ever left in the folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FileBytes.h"
#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "platform/IniSettingsFile.h"

namespace {

// The keys the program keeps: the connection's and each box's display
// settings.
constexpr std::array<const char*, 10> kProgramKeys{
    "Last Opened",    "SettingsTop",   "SettingsLeft",  "DisplayTop",   "DisplayLeft",
    "SettingsHeight", "SettingsWidth", "DisplayHeight", "DisplayWidth", "Display"};
constexpr const char* kPortOptions = "Port Options";
// Never a value of the file: tells a missing key from an empty one.
constexpr const char* kMissing = "\x01missing";

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

struct KeyRead {
  std::string section;
  std::string key;
  std::string value;
};

std::vector<KeyRead> ReadProgramKeys(const orvexa::platform::IniSettingsFile& file,
                                     const std::vector<std::string>& sections) {
  std::vector<KeyRead> reads;
  for (const std::string& section : sections) {
    for (const char* key : kProgramKeys) {
      reads.push_back({section, key, file.ReadString(section, key, kMissing)});
    }
  }
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvexa::fuzz::ScratchFolder folder;
  folder.Empty();
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(64);
  const auto keyChoice = input.ConsumeIntegralInRange<std::size_t>(0, kProgramKeys.size());
  const std::string key = keyChoice < kProgramKeys.size() ? kProgramKeys[keyChoice]
                                                          : input.ConsumeRandomLengthString(32);
  const std::string value = input.ConsumeRandomLengthString(64);
  const bool fileIsFolder = input.ConsumeIntegralInRange<int>(0, 15) == 0;
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  const std::filesystem::path path = folder.Path() / "orvexa-interface.ini";
  if (fileIsFolder) {
    std::filesystem::create_directory(path);
  } else {
    orvexa::fuzz::WriteBytes(path, bytes);
  }
  const orvexa::platform::IniSettingsFile file(path);
  const std::vector<KeyRead> before = ReadProgramKeys(file, {kPortOptions, section});
  ORVEXA_FUZZ_CHECK(
      file.ReadString(section, key, kMissing) == file.ReadString(section, key, kMissing),
      "reading gives the same value each time");

  const std::string failure = file.WriteString(section, key, value);
  ORVEXA_FUZZ_CHECK(orvexa::fuzz::EntryCount(folder.Path()) == 1,
                    "a write leaves nothing beside the settings file");
  if (fileIsFolder) {
    ORVEXA_FUZZ_CHECK(!failure.empty() && std::filesystem::is_directory(path),
                      "a folder in the file's place is left alone");
    return 0;
  }
  if (!failure.empty()) {
    ORVEXA_FUZZ_CHECK(orvexa::fuzz::ReadBytes(path) == bytes,
                      "a refused write leaves the file as it was");
    return 0;
  }
  ORVEXA_FUZZ_CHECK(file.ReadString(section, key, kMissing) == value,
                    "the written key reads back as written");
  for (const KeyRead& read : before) {
    if (SameName(read.section, section) && SameName(read.key, key)) {
      continue;
    }
    ORVEXA_FUZZ_CHECK(file.ReadString(read.section, read.key, kMissing) == read.value,
                      "a write leaves every other key as it read");
  }
  // The first rewrite of a file written by hand may lay out its comments and
  // blank lines anew; after that, writing the same value changes nothing, so
  // the file cannot grow from one run of the program to the next.
  ORVEXA_FUZZ_CHECK(file.WriteString(section, key, value).empty(),
                    "a value written once is written again");
  const std::string rewritten = orvexa::fuzz::ReadBytes(path);
  ORVEXA_FUZZ_CHECK(
      file.WriteString(section, key, value).empty() && orvexa::fuzz::ReadBytes(path) == rewritten,
      "writing the same value again changes nothing");
  return 0;
}
