#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolderName.h"
#include "cli/CliEnvironment.h"
#include "platform/VirtualClock.h"
#include "sim/DemoBox.h"
#include "sim/SimDriver.h"

namespace orvexa::testing {

// orvexa-cli run in this process on the demo's virtual box and a virtual
// clock, with its settings file and its files in a fresh temporary folder.
class CliFixture : public ::testing::Test {
 protected:
  struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  CliFixture()
      : folder_(std::filesystem::temp_directory_path() / TestFolderName()), driver_(clock_) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    box_ = &sim::AddDemoBox(driver_);
    chip_ = box_->Chips().front().get();
  }
  ~CliFixture() override { std::filesystem::remove_all(folder_); }

  Result Run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliEnvironment environment{
        .out = out,
        .err = err,
        .clock = *runClock_,
        .chooseDriver = [this](const cli::DriverRequest& request) -> cli::DriverChoice {
          lastRequest_ = request;
          cli::ApplyBench(request.bench, *box_);
          return {runDriver_, "", platform::SettingsBesideExecutable(folder_ / "orvexa-interface")};
        },
        .stop = &stop_,
        // 2026-12-16T12:00:00.000Z, on as the virtual clock goes.
        .epochMsNow = [this] { return kEpochMs + std::int64_t{clock_.TickCount()}; },
        .environmentDriver = environmentDriver_,
        .outError = [] { return 0; },
    };
    const int exitCode = cli::RunCli(arguments, environment);
    return {exitCode, out.str(), err.str()};
  }

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }

  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A configuration file of these eight register words.
  void WriteConfiguration(const std::filesystem::path& path,
                          const std::array<std::uint16_t, 8>& words) const {
    std::string bytes;
    for (const std::uint16_t word : words) {
      bytes.push_back(static_cast<char>(word & 0xFF));
      bytes.push_back(static_cast<char>(word >> 8));
    }
    WriteBytes(path, bytes);
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  // Register writes ('Y' with a write address) the box received since the
  // last ClearRecord.
  int RegisterWrites() const {
    int writes = 0;
    for (const sim::WireCommand& command : box_->CommandLog()) {
      writes +=
          command.request.size() == 5 && command.request[0] == 'Y' && (command.request[1] & 1) == 0;
    }
    return writes;
  }

  static constexpr std::int64_t kEpochMs = 1'797'422'400'000;

  std::filesystem::path folder_;
  platform::VirtualClock clock_{1000};
  // The clock the command paces itself on; the link's own by default.
  platform::Clock* runClock_ = &clock_;
  // The driver the command talks through; the virtual box's by default.
  ftdi::FtDriver* runDriver_ = &driver_;
  sim::SimDriver driver_;
  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
  std::atomic<bool> stop_{false};
  std::string environmentDriver_;
  cli::DriverRequest lastRequest_;
};

}  // namespace orvexa::testing
