/*
 * Makes a uniquely named folder under the system's temporary directory, empties it on request and
 * deletes it on destruction.
 */
#include "ScratchFolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "FuzzCheck.h"

namespace orvexa::fuzz {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvexa-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern is the real path afterwards.
  ORVEXA_FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Empty() const {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace orvexa::fuzz
