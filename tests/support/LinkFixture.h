#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "link/InterfaceLink.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::testing {

// A link on a virtual driver and a virtual clock, with the settings file in a
// fresh temporary folder.
class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture()
      : folder_(std::filesystem::temp_directory_path() / TestFolderName()),
        driver_(clock_),
        link_(state_, driver_, clock_, dialogs_,
              platform::SettingsBesideExecutable(folder_ / "orvexa-interface")) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    state_.LinkBaudRate = 250000;
    state_.LinkWordLength = 8;
    state_.LinkStopBits = 2;
    state_.LinkParity = 0;
  }
  ~LinkFixture() override { std::filesystem::remove_all(folder_); }

  // A box with a powered chip at `address`.
  sim::VirtualBox& AddBoxWithChip(const std::string& serial, std::uint8_t address = 5) {
    sim::VirtualBox& box = driver_.AddBox(serial);
    box.AddChip(address);
    box.SetSupply(true);
    return box;
  }

  bool Connect() {
    link_.ListDevices(false);
    return link_.ConnectInterface();
  }

  // Connects and forgets what the connection sent.
  sim::VirtualBox& Connected(std::uint8_t address = 5) {
    sim::VirtualBox& box = AddBoxWithChip("ORX001", address);
    EXPECT_TRUE(Connect());
    box.ClearRecord();
    return box;
  }

  std::filesystem::path SettingsPath() const { return folder_ / "orvexa-interface.ini"; }

  // The file's text with Windows line ends read as "\n".
  std::string SettingsText() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::erase(text, '\r');
    return text;
  }

  void WriteSettings(const std::string& text) const {
    std::ofstream(SettingsPath(), std::ios::binary) << text;
  }

  std::filesystem::path folder_;
  platform::VirtualClock clock_{1000};
  sim::SimDriver driver_;
  RecordingDialogs dialogs_;
  link::SharedState state_;
  link::InterfaceLink link_;
};

}  // namespace orvexa::testing
