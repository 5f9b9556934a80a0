/*
 * Takes the configuration out of the link's register mirror after a fresh read of the chip, so
 * callers get copies that later reads cannot change.
 */
#include "cli/ChipReadBack.h"

#include "chip/ConfigurationReading.h"
#include "chip/RegisterMap.h"

namespace orvexa::cli {

ConfigurationWords WordsAt(const link::SharedState& state, std::size_t first) {
  ConfigurationWords words{};
  for (std::size_t k = 0; k < words.size(); ++k) {
    // The caller keeps first + 7 inside RegMirror.
    words[k] = state.RegMirror[first + k];
  }
  return words;
}

std::optional<ChipWords> ReadBackConfiguration(link::InterfaceLink& link) {
  link::SharedState& state = link.State();
  if (!chip::ReadConfiguration(link)) {
    return std::nullopt;
  }
  const std::optional<std::uint16_t> config0 =
      link.ReadRegister(state.ChipAddress, chip::kRegConfig0);
  if (!config0) {
    return std::nullopt;
  }
  ChipWords words{WordsAt(state, chip::kRegConfig0), WordsAt(state, chip::kEepromConfig0)};
  // Replaces the word that the whole read took with the power-down mode suspended.
  words.registers[0] = *config0;
  return words;
}

}  // namespace orvexa::cli
