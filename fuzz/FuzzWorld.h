#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ByteStream.h"
#include "ReplyReplacingDriver.h"
#include "link/InterfaceLink.h"
#include "platform/UserDialogs.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::fuzz {

// Message boxes that nobody answers; file dialogs are cancelled.
class SilentDialogs final : public platform::UserDialogs {
 public:
  void ShowMessage(const platform::UserMessage&) override { ++shown_; }
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  int Shown() const { return shown_; }

 private:
  int shown_ = 0;
};

// One run of the protocol target: a virtual box with one powered chip at
// kChipAddress, listed as an FTDI device, on virtual time; the link talks to
// it through ReplyReplacingDriver, which takes the replies from `input`.
struct FuzzWorld {
  static constexpr std::uint8_t kChipAddress = 5;

  FuzzWorld(const std::uint8_t* data, std::size_t size, const std::filesystem::path& folder)
      : input(data, size),
        sim(clock),
        box(sim.AddBox("ORX-FUZZ")),
        driver(sim, clock, input),
        link(state, driver, clock, dialogs,
             platform::SettingsBesideExecutable(folder / "orvexa-interface")) {
    box.AddChip(kChipAddress);
    box.SetSupply(true);
    state.LinkBaudRate = 250000;
    state.LinkWordLength = 8;
    state.LinkStopBits = 2;
    state.LinkParity = 0;
    state.ChipAddress = kChipAddress;
    state.FieldEditsArmed = true;
  }

  platform::VirtualClock clock;
  ByteStream input;
  sim::SimDriver sim;
  sim::VirtualBox& box;
  ReplyReplacingDriver driver;
  link::SharedState state;
  SilentDialogs dialogs;
  link::InterfaceLink link;
};

}  // namespace orvexa::fuzz
