#pragma once

#include <ostream>
#include <vector>

#include "cli/ProgramCheck.h"

namespace orvexa::analysis {
class JsonWriter;
}

namespace orvexa::cli {

// The registers that differ from the file, as program and verify print them:
// text lines "differs: register 49: expected 0x112C, read 0x132C, bit 9";
// CSV rows under "register,expected,read,bits" (the bits blank-separated);
// in JSON an array of {"register", "expected", "read", "bits": [9]} under
// the key "differences".
void PrintDifferencesText(std::ostream& out, const std::vector<RegisterDifference>& differences);
void PrintDifferencesCsv(std::ostream& out, const std::vector<RegisterDifference>& differences);
void WriteDifferencesJson(analysis::JsonWriter& json,
                          const std::vector<RegisterDifference>& differences);

// 16 words' bytes in hexadecimal, low byte first as the configuration file
// holds them: "00010000...".
std::string FileBytesHex(const ConfigurationWords& words);

}  // namespace orvexa::cli
