// What writing a configuration changes, told field by field as the main
// window names the fields, with the bits no control shows in hexadecimal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/ConfigurationChanges.h"

namespace orvexa::chip {
namespace {

using Registers = ConfigurationRegisters;

// Registers 48 to 55 of a chip at address 0 with every field on item 0 but
// REG35 ("3 V") and a zero position of 1.
constexpr Registers kChip{0x0000, 0x0001, 0x2002, 0x0000, 0x4004, 0x5005, 0x6006, 0x7007};

std::vector<std::string> Texts(const Registers& before, const Registers& after) {
  std::vector<std::string> texts;
  for (const ConfigurationChange& change : ConfigurationChanges(before, after)) {
    texts.push_back(change.Text());
  }
  return texts;
}

Registers With(Registers registers, std::size_t index, std::uint16_t value) {
  registers[index] = value;
  return registers;
}

TEST(ConfigurationChangesTest, EachChangeIsToldAsTheWindowShowsIt) {
  struct Case {
    const char* name;
    Registers after;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"nothing", kChip, {}},
      {"the bus address", With(kChip, 0, 0x0009), {"Chip address: 0 → 9"}},
      {"a field of one bit", With(kChip, 0, 0x0100), {"Regulator voltage: 3 V → 3.3 V"}},
      {"a field of two bits",
       With(kChip, 0, 0x0C00),
       {"Power down duty ratio (active : inactive): 1:128 → 1:1024"}},
      {"the zero position and the direction",
       With(kChip, 1, 0x1FFF),
       {"Zero position: 1 → 4095", "Outputs direction: CW → CCW"}},
      {"resolution and tacho range",
       With(kChip, 3, 0x01C7),
       {"Resolution: 4096 → 32", "Tacho measuring range [Hz]: 2048 → 16"}},
      {"SSI's codes",
       With(kChip, 3, 0x1800),
       {"SSI mode: Single data, no ring register → "
        "Ring register, position refreshed"}},
      // 10 shows as the item of 00: only its bits tell the change.
      {"SSI's code 10", With(kChip, 3, 0x1000), {"Register 51 bit 12: 0x0000 → 0x1000"}},
      {"bits no control shows",
       With(kChip, 0, 0x3080),
       {"Register 48 bits 7, 12, 13: 0x0000 → 0x3080"}},
      {"a register no control shows", With(kChip, 2, 0x0BCD), {"Register 50: 0x2002 → 0x0BCD"}},
      {"a word that is only carried", With(kChip, 7, 0xFFFF), {"Register 55: 0x7007 → 0xFFFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(kChip, c.after), c.texts);
  }
}

// Sixteen random bytes touch nearly everything; the list follows the
// registers, and in each the fields before the bits no control shows.
TEST(ConfigurationChangesTest, ARandomFileIsToldWholeInRegisterOrder) {
  const Registers random{0xB7E5, 0x6A3C, 0x91D2, 0x3F7B, 0x0C44, 0xE019, 0x5A5A, 0x8D21};
  EXPECT_EQ(Texts(kChip, random),
            (std::vector<std::string>{
                "Chip address: 0 → 101",
                "Regulator voltage: 3 V → 3.3 V",
                "Autonomous power down mode: Disabled → Enabled",
                "Power down duty ratio (active : inactive): 1:128 → 1:256",
                "Interpolator power: Enabled → Disabled",
                "Register 48 bits 7, 12, 13: 0x0000 → 0x3080",
                "Zero position: 1 → 2620",
                "Error pin function: Analogue error → Amplitude level",
                "Bufsel: UVW, tacho dir → Sinusoidal diff.",
                "Register 50: 0x2002 → 0x91D2",
                "Resolution: 4096 → 512",
                "UVW - number of pole pairs: 1 → 8",
                "Tacho measuring range [Hz]: 2048 → 64",
                "SSI mode: Single data, no ring register → Ring register, position refreshed",
                "Linear voltage period: 360° → 180°",
                "Register 51 bits 9, 10: 0x0000 → 0x0600",
                "Register 52: 0x4004 → 0x0C44",
                "Register 53: 0x5005 → 0xE019",
                "Register 54: 0x6006 → 0x5A5A",
                "Register 55: 0x7007 → 0x8D21",
            }));
}

TEST(ConfigurationChangesTest, AFileOfFewerWordsLeavesTheOtherRegistersAsTheyAre) {
  link::SharedState state;
  for (std::size_t k = 0; k < kChip.size(); ++k) {
    state.RegMirror[48 + k] = kChip[k];
  }
  state.RegMirror[47] = 0xFFFF;
  ASSERT_EQ(ConfigurationInMirror(state), kChip);
  const Registers loaded = WithFileWords(kChip, {0x0009, 0x0002});
  EXPECT_EQ(loaded, (Registers{0x0009, 0x0002, 0x2002, 0x0000, 0x4004, 0x5005, 0x6006, 0x7007}));
  EXPECT_EQ(WithFileWords(kChip, {}), kChip);
}

}  // namespace
}  // namespace orvexa::chip
