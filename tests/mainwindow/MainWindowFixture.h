#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QLabel>
#include <QTimer>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "chip/Readout.h"
#include "link/InterfaceLink.h"
#include "link/USBtoOrvexa_Variables.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/DesktopServices.h"
#include "platform/ProcessPriority.h"
#include "platform/SystemServices.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::testing {

class FakePriority final : public platform::ProcessPriority {
 public:
  std::uint32_t GetPriorityClass() override { return platform::kNormalPriorityClass; }
  bool SetPriorityClass(std::uint32_t) override { return true; }
};

// Counts wake-ups instead of touching the desktop.
class FakeScreenSaver final : public platform::ScreenSaver {
 public:
  std::optional<bool> IsRunning() override {
    ++questions;
    return running;
  }
  std::intptr_t FindScreenSaverWindow() override { return window; }
  void SendShiftKey(std::intptr_t target) override { keysSentTo.push_back(target); }

  std::optional<bool> running = true;
  std::intptr_t window = 42;
  int questions = 0;
  std::vector<std::intptr_t> keysSentTo;
};

class FakeUrlOpener final : public platform::UrlOpener {
 public:
  void Open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// The main window and the analogue panel on the virtual box and the virtual
// clock, with recorded dialogs and the settings file in a fresh folder. The
// poll timer is stopped: tests run ticks themselves.
class MainWindowFixture : public ::testing::Test {
 protected:
  static constexpr const char* kMakerAddress = "https://www.orvexa.example/";

  MainWindowFixture() : folder_(std::filesystem::temp_directory_path() / TestFolderName()) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~MainWindowFixture() override {
    panel_.reset();
    form_.reset();
    std::filesystem::remove_all(folder_);
  }

  // A box whose chip at `address` is described by `config` (registers 48 to
  // 55, stored in its EEPROM too).
  sim::VirtualBox& AddBox(const std::string& serial = "ORX001", std::uint8_t address = 0) {
    sim::VirtualBox& box = driver_.AddBox(serial);
    sim::VirtualChip& chip = box.AddChip(address);
    chip.SetRegister(0, address);
    chip.SetRegister(48, address);
    return box;
  }

  // The windows on the fixture's link, or on `link`.
  void Start(link::InterfaceLink* link = nullptr) { StartOn(link != nullptr ? *link : link_); }

  // The window on a link through `driver`, a wrapper of driver_ that watches
  // or changes some of its calls.
  void StartThrough(ftdi::FtDriver& driver) {
    throughLink_ = std::make_unique<link::InterfaceLink>(
        state_, driver, clock_, dialogs_,
        platform::SettingsBesideExecutable(folder_ / "orvexa-interface"));
    StartOn(*throughLink_);
  }

  // A poll tick one timer interval after the last.
  void Tick() {
    clock_.AdvanceMs(50);
    form_->Timer1Timer();
  }
  // Poll ticks for `milliseconds` of the program's time.
  void TickFor(std::uint32_t milliseconds) {
    const std::uint32_t start = clock_.TickCount();
    while (clock_.TickCount() - start < milliseconds) {
      Tick();
    }
  }

  // The readout labels against the outputs `chip` has now.
  void ExpectReadoutOf(sim::VirtualChip& chip) const {
    link::SharedState expected = state_;
    for (std::size_t reg = 32; reg < 36; ++reg) {
      expected.RegMirror[reg] = chip.ReadRegister(reg);
    }
    const chip::Readout readout = chip::DecodeReadout(expected);
    EXPECT_EQ(form_->LblPosRel->text().toStdString(), readout.numberText);
    EXPECT_EQ(form_->LblPosAbs->text().toStdString(), readout.absoluteText);
    EXPECT_EQ(form_->LblMagnetSt->text().toStdString(), readout.magnet.text);
    EXPECT_EQ(form_->LblTaho->text().toStdString(), readout.speedText);
    EXPECT_EQ(form_->LblAGCgain->text().toStdString(), readout.agcText);
  }

  template <typename Widget = QWidget>
  Widget* Control(const char* name) const {
    auto* widget = form_->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  std::filesystem::path folder_;
  platform::VirtualClock clock_{5000};
  sim::SimDriver driver_{clock_};
  RecordingDialogs dialogs_;
  link::SharedState state_;
  link::InterfaceLink link_{state_, driver_, clock_, dialogs_,
                            platform::SettingsBesideExecutable(folder_ / "orvexa-interface")};
  FakePriority priority_;
  platform::SystemServices system_{clock_, priority_};
  FakeScreenSaver screenSaver_;
  FakeUrlOpener urlOpener_;
  std::unique_ptr<link::InterfaceLink> throughLink_;
  std::unique_ptr<mainwindow::TForm1> form_;
  std::unique_ptr<panel::TForm2> panel_;

 private:
  void StartOn(link::InterfaceLink& link) {
    form_ = std::make_unique<mainwindow::TForm1>(mainwindow::MainWindowServices{
        state_, link, system_, dialogs_, clock_, screenSaver_, urlOpener_, kMakerAddress});
    form_->Timer1->stop();
    panel_ = std::make_unique<panel::TForm2>(form_.get());
    form_->SetPanel(panel_.get());
  }
};

}  // namespace orvexa::testing
