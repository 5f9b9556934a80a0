#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "link/InterfaceLink.h"
#include "platform/UserDialogs.h"
#include "platform/VirtualClock.h"

namespace orvexa::perf {

// The link's messages, if any, go to the terminal.
class PrintedDialogs final : public platform::UserDialogs {
 public:
  void ShowMessage(const platform::UserMessage& message) override {
    std::cerr << message.text << '\n';
  }
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
};

// Opens the box, switches the chip on, finds the one chip and reads its
// registers, as the poll cycle does before its first readout. An empty text,
// or what was missing.
std::string OpenTheChip(link::InterfaceLink& link, link::SharedState& state);

// Moves the virtual clock on to the tick count `due`, as the poll timer
// waits for its next tick; a tick whose work ran late starts at once.
void WaitForTick(platform::VirtualClock& clock, std::uint32_t due);

}  // namespace orvexa::perf
