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

  // A stdout that takes `room` bytes and then fails every write with
  // `error`: a full disk (ENOSPC) or a pipe whose reader has gone (EPIPE).
  class LimitedOutput final : public std::streambuf {
   public:
    LimitedOutput(std::size_t room, int error) : room_(room), error_(error) {}
    const std::string& Text() const { return text_; }
    int Error() const { return failed_ ? error_ : 0; }

   protected:
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
      }
      if (text_.size() >= room_) {
        failed_ = true;
        return traits_type::eof();
      }
      text_ += traits_type::to_char_type(c);
      return c;
    }

   private:
    std::size_t room_;
    int error_;
    bool failed_ = false;
    std::string text_;
  };

  // The next runs' stdout fails after `room` bytes with `error`.
  void FailOutputAfter(std::size_t room, int error) {
    outputRoom_ = room;
    outputError_ = error;
  }

  Result Run(const std::vector<std::string>& arguments) {
    LimitedOutput output(outputRoom_, outputError_);
    std::ostream out(&output);
    std::ostringstream err;
    cli::CliEnvironment environment{
        .out = out,
        .err = err,
        .clock = *runClock_,
        .chooseDriver = [this](const cli::DriverRequest& request) -> cli::DriverChoice {
          lastRequest_ = request;
          ++driverRequests_;
          cli::ApplyBench(request.bench, *box_);
          return {runDriver_, driverProblem_,
                  platform::SettingsBesideExecutable(folder_ / "orvexa-interface")};
        },
        .stop = &stop_,
        // 2026-12-16T12:00:00.000Z, on as the virtual clock goes.
        .epochMsNow = [this] { return kEpochMs + std::int64_t{clock_.TickCount()}; },
        .environmentDriver = environmentDriver_,
        .outError = [&output] { return output.Error(); },
        .fastClock = &clock_,
        .wrapLinkDriver = wrapLinkDriver_,
    };
    const int exitCode = cli::RunCli(arguments, environment);
    return {exitCode, output.Text(), err.str()};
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
  // What the driver says when it reaches no device, as a missing library.
  std::string driverProblem_;
  cli::DriverRequest lastRequest_;
  // How many times the run asked for a driver of the computer's.
  int driverRequests_ = 0;
  // Wraps the driver the link talks through; none by default.
  std::function<ftdi::FtDriver&(ftdi::FtDriver&)> wrapLinkDriver_;
  std::size_t outputRoom_ = std::string::npos;
  int outputError_ = 0;
};

}  // namespace orvexa::testing
