/*
 * Checks that two 32-bit words become a dotted version of four 16-bit numbers, the high half of
 * each word first.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/ProgramVersion.h"

namespace orvexa::platform {
namespace {

TEST(ProgramVersionTest, FormatsTheFourHalvesOfTheTwoWords) {
  EXPECT_EQ(FormatFileVersion({(10u << 16) | 20u, (300u << 16) | 4000u}), "10.20.300.4000");
  EXPECT_EQ(FormatFileVersion({(2u << 16) | 0u, (4u << 16) | 0u}), "2.0.4.0");
  // A word with all bits set gives 65535 twice, so the halves are read as unsigned.
  EXPECT_EQ(FormatFileVersion({0xFFFFFFFFu, 0u}), "65535.65535.0.0");
}

TEST(ProgramVersionTest, TheBuiltVersionHasFourNumbers) {
  EXPECT_TRUE(
      std::regex_match(FormatFileVersion(BuiltFileVersion()), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
}

}  // namespace
}  // namespace orvexa::platform
