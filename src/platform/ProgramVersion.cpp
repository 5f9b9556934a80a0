/*
 * Packs the four build version numbers into two words and unpacks them as text.
 */
#include "platform/ProgramVersion.h"

#include "BuildVersion.h"

namespace orvexa::platform {

FileVersion BuiltFileVersion() {
  return {(kVersionMajor << 16) | (kVersionMinor & 0xFFFFu),
          (kVersionPatch << 16) | (kVersionBuild & 0xFFFFu)};
}

std::string FormatFileVersion(const FileVersion& version) {
  return std::to_string(version.mostSignificant >> 16) + "." +
         std::to_string(version.mostSignificant & 0xFFFFu) + "." +
         std::to_string(version.leastSignificant >> 16) + "." +
         std::to_string(version.leastSignificant & 0xFFFFu);
}

}  // namespace orvexa::platform
