/*
 * Writes and reads whole files in binary mode, so bytes such as line ends pass unchanged, and
 * counts what a folder holds.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

namespace orvexa::fuzz {

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  // Truncation keeps the tail of a longer earlier file out of this one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ORVEXA_FUZZ_CHECK(out.good(), "the scratch file can be written");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the folder's entries, to see that nothing was left behind.
inline std::size_t EntryCount(const std::filesystem::path& folder) {
  // Subfolders count as one entry each; their contents are not visited.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

}  // namespace orvexa::fuzz
