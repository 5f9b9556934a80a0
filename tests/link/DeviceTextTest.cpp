/*
 * Checks, on plain character data with no box or fixture, how FieldText turns a fixed-size field
 * into valid UTF-8 text and how ContainsIgnoringCase searches for a name in a text.
 */
#include <gtest/gtest.h>

#include "link/DeviceText.h"

namespace orvexa::link {
namespace {

TEST(DeviceTextTest, FieldTextStopsAtTheZeroByteOrTheFieldsEnd) {
  // The letters after the zero byte are left-overs and must not come through: eight bytes in, two
  // out.
  const char terminated[8] = {'A', 'B', 0, 'C', 'D', 'E', 'F', 'G'};
  EXPECT_EQ(FieldText(terminated), "AB");
  const char full[4] = {'W', 'X', 'Y', 'Z'};
  EXPECT_EQ(FieldText(full), "WXYZ");
}

TEST(DeviceTextTest, InvalidUtf8BecomesReplacementCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // valid stays
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                     // stray byte
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut-off sequence
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // four bytes
  };
  // In these cases one replacement character stands for each byte of a bad sequence, so the
  // three-byte overlong form gives three.
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(FieldText(raw.data(), raw.size()), expected);
  }
}

TEST(DeviceTextTest, ContainsIgnoresTheCaseOfLetters) {
  EXPECT_TRUE(ContainsIgnoringCase("ORVEXA INTERFACE rev 2", "Orvexa interface"));
  EXPECT_TRUE(ContainsIgnoringCase("My orvexa Interface", "Orvexa interface"));
  // Two spaces against one: letter case is forgiven, spacing is not.
  EXPECT_FALSE(ContainsIgnoringCase("Orvexa  interface", "Orvexa interface"));
  EXPECT_FALSE(ContainsIgnoringCase("Orvexa", "Orvexa interface"));
}

}  // namespace
}  // namespace orvexa::link
