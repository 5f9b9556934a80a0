// --capture FILE, --replay FILE and replay FILE --check: a run captured on
// the virtual box replays with the same output and passes its check; a
// capture that cannot be read, or a run that makes other calls, is told
// with its line or its first differing call, and no box is ever reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "CliFixture.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureReader.h"
#include "ftdi/ForwardingDriver.h"
#include "link/InterfaceLink.h"
#include "platform/IniSettingsFile.h"

namespace orvexa::testing {
namespace {

// Runs the command line inside the test process against a virtual box, so a test can look at the
// box, the clock and the stop flag directly. The pattern is to make a capture, note
// driverRequests_ and clear the box's record, replay, and then compare. The order matters because
// the capturing run itself fills that record. A test that needs its own driver sets runDriver_ or
// wrapLinkDriver_ before the run it is meant for.
class CaptureReplay : public CliFixture {
 protected:
  void SetUp() override { WriteConfiguration(File("chip.orx"), kFile); }

  // The demo chip's address, CCW, zero 300, resolution 1024.
  static constexpr std::array<std::uint16_t, 8> kFile = {0x0000, 0x112C, 0x0000, 0x8052,
                                                         0x0000, 0x0000, 0x0000, 0x0000};

  // `front` is a copy, so the caller's list stays as it was and calls can be nested. {"--virtual"}
  // with {"--magnet-speed", "0"} and then {"lab", "noise"} gives the five arguments in that order,
  // options ahead of the command.
  std::vector<std::string> With(std::vector<std::string> front,
                                const std::vector<std::string>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
  }

  // The output with a run's duration to the millisecond: a replay keeps the
  // captured times to the microsecond, not the virtual clock's every count.
  static std::string ToTheMs(const std::string& out) {
    // The digits after the third decimal are cut off, not rounded: 1.234567 becomes 1.234. Text
    // without a "duration_s" field passes through unchanged, so CSV output is still compared in
    // full.
    static const std::regex duration("(\"duration_s\": [0-9]+\\.[0-9]{3})[0-9]*");
    return std::regex_replace(out, duration, "$1");
  }

  capture::Capture ReadCaptured(const std::string& name) {
    capture::CaptureReading reading = capture::ReadCapture(File(name));
    // An EXPECT, since a GoogleTest ASSERT cannot be used in a function that returns a value.
    // After a failed reading the test goes on with an empty capture, which keeps callers from
    // dereferencing an empty optional.
    EXPECT_EQ(reading.error, "");
    return reading.capture.value_or(capture::Capture{});
  }

  // Whether the box heard nothing and no driver of the computer's was asked
  // for since `requests` were.
  void ExpectNothingSent(int requests, const std::string& shown) {
    EXPECT_EQ(driverRequests_, requests) << shown;
    // The log also holds what earlier runs sent, so the caller must have cleared it after its
    // capturing run. `shown` names the case in a loop.
    EXPECT_TRUE(box_->CommandLog().empty()) << shown;
  }
};

TEST_F(CaptureReplay, ACapturedRunReplaysWithItsOutputAndPassesItsCheck) {
  const struct {
    std::vector<std::string> bench;  // what the virtual box is set to
    std::vector<std::string> command;
  } cases[] = {
      {{}, {"read", "--count", "5", "--interval", "50", "--format", "csv"}},
      {{}, {"info", "--format", "json"}},
      {{"--magnet-speed", "0"}, {"lab", "noise", "--count", "40", "--format", "json"}},
      {{}, {"program", File("chip.orx").string(), "--format", "json"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Every case needs a file of its own, run1.jsonl to run4.jsonl, because a capture refuses a
    // file that exists already.
    const std::string capture = File("run" + std::to_string(++n) + ".jsonl").string();
    const std::string shown = c.command.front();
    // The bench settings go to the capturing run only. The replay below is given the command alone
    // and must still print the same noise figures, since the answers come from the file.
    const Result captured =
        Run(With(With({"--virtual", "--capture", capture}, c.bench), c.command));
    ASSERT_EQ(captured.exitCode, 0) << shown << captured.err;
    // Taken after the capturing run, so that only requests made by the two replays would show as a
    // difference.
    const int requests = driverRequests_;
    box_->ClearRecord();

    // Every row, wall_time included, as the captured run printed it.
    const Result replayed = Run(With({"--replay", capture}, c.command));
    EXPECT_EQ(replayed.exitCode, 0) << shown << replayed.err;
    EXPECT_EQ(ToTheMs(replayed.out), ToTheMs(captured.out)) << shown;
    // The exit code is not enough here: a replay that runs past its capture says so on stderr but
    // can still end with 0.
    EXPECT_EQ(replayed.err.find("Replay left"), std::string::npos) << shown << replayed.err;

    // No command is given: the check takes it from the capture's header, so this also tests that
    // the header holds enough to repeat the run.
    const Result checked = Run({"replay", capture, "--check"});
    EXPECT_EQ(checked.exitCode, 0) << shown << checked.err;
    EXPECT_EQ(ToTheMs(checked.out), ToTheMs(captured.out)) << shown;
    // The number of calls is counted from the file itself, so a check that passed after only part
    // of the calls would print another number and fail here.
    EXPECT_NE(checked.err.find("replay check passed: the run made the capture's " +
                               std::to_string(ReadCaptured(capture).calls.size()) + " calls"),
              std::string::npos)
        << shown << checked.err;
    ExpectNothingSent(requests, shown);
  }
}

TEST_F(CaptureReplay, TheHeaderRecordsTheCommandLineTheDriverAndTheStart) {
  // These 2 s are part of the 12:00:03 expected below. A start stamped when the fixture was made,
  // rather than when the capture began, would come out 2 s early.
  clock_.AdvanceMs(2'000);
  ASSERT_EQ(Run({"--virtual", "--capture", File("c.jsonl").string(), "power", "status"}).exitCode,
            0);
  const capture::Capture captured = ReadCaptured("c.jsonl");
  EXPECT_EQ(captured.header.program, "orvexa-cli");
  EXPECT_EQ(captured.header.driver, "virtual");
  EXPECT_EQ(captured.header.started, "2026-12-16T12:00:03.000Z");
  // The program's name stands first although Run was not given it, and the --capture option is
  // kept too. A replay of this header therefore has to leave the capturing out when it runs the
  // command again.
  EXPECT_EQ(captured.header.commandLine,
            (std::vector<std::string>{"orvexa-cli", "--virtual", "--capture",
                                      File("c.jsonl").string(), "power", "status"}));
  ASSERT_TRUE(captured.end.has_value());
  EXPECT_EQ(captured.end->reason, capture::EndReason::Closed);
}

TEST_F(CaptureReplay, ACaptureAtItsSizeLimitStopsWithOneMessageAndTheCommandGoesOn) {
  // 1 MiB is 1,048,576 bytes, so 5000 readouts pass the limit once each takes more than about 210
  // bytes in the file.
  const Result result = Run({"--virtual", "--capture", File("c.jsonl").string(), "--capture-limit",
                             "1", "read", "--count", "5000", "--interval", "1", "--format", "csv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // 5000 rows and the CSV heading: the command loses nothing when the capture stops.
  EXPECT_EQ(Lines(result.out).size(), 5001u);
  const std::vector<std::string> told = Lines(result.err);
  // One line in all, although many calls follow the one at which the capture stopped. The ASSERT
  // also guards front() below.
  ASSERT_EQ(told.size(), 1u) << result.err;
  EXPECT_NE(told.front().find("reached its size limit of 1 MiB"), std::string::npos) << told[0];
  // The whole file is measured, and its end record is read back below, so room for that record has
  // to be kept within the limit.
  EXPECT_LE(std::filesystem::file_size(File("c.jsonl")), std::uintmax_t{1} << 20);
  const capture::Capture captured = ReadCaptured("c.jsonl");
  ASSERT_TRUE(captured.end.has_value());
  EXPECT_EQ(captured.end->reason, capture::EndReason::SizeLimit);
}

TEST_F(CaptureReplay, AnExistingFileIsNeverOverwrittenByACapture) {
  WriteBytes(File("c.jsonl"), "kept");
  const Result result = Run({"--virtual", "--capture", File("c.jsonl").string(), "read"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("exists already; not overwritten"), std::string::npos) << result.err;
  EXPECT_EQ(ReadBytes(File("c.jsonl")), "kept");
  // The refusal comes before the box is sent anything; the read is not carried out without its
  // capture.
  EXPECT_TRUE(box_->CommandLog().empty());
}

TEST_F(CaptureReplay, ACaptureThatCannotBeReadIsToldWithItsLineAndNothingIsSent) {
  ASSERT_EQ(Run({"--virtual", "--capture", File("good.jsonl").string(), "read"}).exitCode, 0);
  const std::vector<std::string> good = Lines(ReadBytes(File("good.jsonl")));
  // The cases below change lines by index, up to good[6], so a shorter capture would put them out
  // of range.
  ASSERT_GT(good.size(), 10u);
  // Ends every line with a newline, the last one included, so that joining unchanged lines gives a
  // complete file and only the cases meant to be cut off lack the final newline.
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
      text += line + "\n";
    }
    return text;
  };
  std::vector<std::string> moved = good;
  std::swap(moved[4], moved[5]);
  std::vector<std::string> corrupt = good;
  corrupt[6].resize(corrupt[6].size() / 2);
  const std::string whole = joined(good);
  const struct {
    const char* name;
    std::string text;
    const char* told;
  } cases[] = {
      {"empty", "", "line 1: the file is empty"},
      {"cut off", whole.substr(0, whole.size() - 5), ": the line is cut off"},
      {"cut off in the header", good[0], "line 1: the line is cut off"},
      {"corrupt", joined(corrupt), "line 7: not JSON"},
      {"reordered", joined(moved), "line 5: call 5 where call 4 should be"},
      {"no capture", "time_ms,relative_counts\n0,1\n", "line 1: not JSON"},
  };
  for (const auto& c : cases) {
    WriteBytes(File("bad.jsonl"), c.text);
    const int requests = driverRequests_;
    // Cleared once for both ways of replaying: neither may send anything, so the record has to
    // stay empty through the inner loop.
    box_->ClearRecord();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--replay", File("bad.jsonl").string(), "read"},
          std::vector<std::string>{"replay", File("bad.jsonl").string(), "--check"}}) {
      const Result result = Run(arguments);
      EXPECT_EQ(result.exitCode, 1) << c.name << ": " << arguments.front();
      EXPECT_NE(result.err.find(File("bad.jsonl").string() + ": "), std::string::npos)
          << c.name << result.err;
      EXPECT_NE(result.err.find(c.told), std::string::npos) << c.name << result.err;
      // Not even a first row is printed when the fault is in the last line, as in the "cut off"
      // case: the file is judged before the command runs.
      EXPECT_TRUE(result.out.empty()) << c.name;
      ExpectNothingSent(requests, c.name);
    }
  }
}

// A program whose write order was changed: the writes of registers 48 and
// 49 change places, as a build that wrote 49 first would make them.
class SwappedRegisterWrites final : public ftdi::ForwardingDriver {
 public:
  SwappedRegisterWrites(ftdi::FtDriver& inner, std::vector<std::uint8_t> first,
                        std::vector<std::uint8_t> second)
      : ftdi::ForwardingDriver(inner), first_(std::move(first)), second_(std::move(second)) {}

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::vector<std::uint8_t> asked(bytes, bytes + toWrite);
    // A write is exchanged only if all its bytes equal one of the two; others go on as asked.
    // `toWrite` is passed on with whichever is sent, so first_ and second_ must have the same
    // length, 5 bytes in the test below.
    const std::vector<std::uint8_t>& sent =
        asked == first_ ? second_ : (asked == second_ ? first_ : asked);
    return ftdi::ForwardingDriver::Write(handle, sent.data(), toWrite, bytesWritten);
  }

 private:
  std::vector<std::uint8_t> first_;
  std::vector<std::uint8_t> second_;
};

TEST_F(CaptureReplay, AChangedWriteOrderFailsTheCheckNamingTheFirstDifferingExchange) {
  const std::string capture = File("program.jsonl").string();
  ASSERT_EQ(Run({"--virtual", "--capture", capture, "program", File("chip.orx").string()}).exitCode,
            0);
  const capture::Capture captured = ReadCaptured("program.jsonl");
  // Register 48 written with 0x0000 at the demo chip's address 0.
  const std::vector<std::uint8_t> write48{'Y', 0x00, 48, 0x00, 0x00};
  // The register number is followed by the value, high byte first: 0x112C, the second word of
  // kFile, is sent as 0x11, 0x2C. In the hex of the check's message, 'Y' is 59, 48 is 30 and 49 is
  // 31.
  const std::vector<std::uint8_t> write49{'Y', 0x00, 49, 0x11, 0x2C};
  const auto first = std::find_if(
      captured.calls.begin(), captured.calls.end(), [&](const capture::DriverCall& call) {
        return call.kind == capture::CallKind::Write && call.bytes == write48;
      });
  ASSERT_NE(first, captured.calls.end());
  // The unchanged program passes first, so that the failure below can only come from the exchanged
  // writes.
  ASSERT_EQ(Run({"replay", capture, "--check"}).exitCode, 0);

  // Declared outside the lambda because the run keeps using the returned reference after the
  // lambda has ended.
  std::unique_ptr<SwappedRegisterWrites> swapped;
  wrapLinkDriver_ = [&](ftdi::FtDriver& driver) -> ftdi::FtDriver& {
    swapped = std::make_unique<SwappedRegisterWrites>(driver, write48, write49);
    return *swapped;
  };
  const Result result = Run({"replay", capture, "--check"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string handle = std::to_string(first->handle);
  // The message names the earlier of the two exchanged calls, where the capture has register 48
  // and the run already writes 49. Number and handle are taken from the capture, so the test holds
  // whatever calls come before it.
  EXPECT_NE(
      result.err.find("orvexa-cli: replay check failed: call " + std::to_string(first->number) +
                      " differs from the capture:\n"
                      "  captured: Write(handle " +
                      handle +
                      ": 59 00 30 00 00)\n"
                      "  made:     Write(handle " +
                      handle + ": 59 00 31 11 2c)\n"),
      std::string::npos)
      << result.err;
}

// Counts the calls through it and asks the run to stop at the call `at`.
class StopAtCall final : public ftdi::ForwardingDriver {
 public:
  StopAtCall(ftdi::FtDriver& inner, std::atomic<bool>& stop, int at)
      : ftdi::ForwardingDriver(inner), stop_(stop), at_(at) {}

  // Only the queue polls are counted; other calls go through uncounted. Because of the ==, the
  // flag is raised once, at call `at_`, and a test that clears it is not stopped again by later
  // polls. The poll itself is still answered.
  FT_STATUS GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) override {
    if (++calls_ == at_) {
      stop_ = true;
    }
    return ftdi::ForwardingDriver::GetQueueStatus(handle, rxBytes);
  }

 private:
  std::atomic<bool>& stop_;
  int at_;
  int calls_ = 0;
};

TEST_F(CaptureReplay, TheReplayOfARunThatReadUntilStoppedEndsWhereTheCaptureEnds) {
  // read --count 0, stopped by Ctrl-C after some readouts.
  StopAtCall stopping(driver_, stop_, 40);
  runDriver_ = &stopping;
  const std::string capture = File("endless.jsonl").string();
  ASSERT_EQ(Run({"--virtual", "--capture", capture, "read", "--count", "0"}).exitCode, 130);
  // Without this the next run would find the stop already asked for.
  stop_ = false;
  // Should a replay not end by itself, it is stopped here, far past the
  // capture's end, and fails the test rather than hanging it.
  std::unique_ptr<StopAtCall> guard;
  // Each wrapping makes a new guard that counts from 0, so the check and the plain replay both
  // have the full 10,000 polls.
  wrapLinkDriver_ = [&](ftdi::FtDriver& driver) -> ftdi::FtDriver& {
    guard = std::make_unique<StopAtCall>(driver, stop_, 10'000);
    return *guard;
  };

  // The replay cannot ask to stop as the user did: the check fails there.
  const Result checked = Run({"replay", capture, "--check"});
  EXPECT_EQ(checked.exitCode, 1) << checked.err;
  EXPECT_NE(checked.err.find("interrupted (the replay has left its capture) after "),
            std::string::npos)
      << checked.err;
  EXPECT_NE(checked.err.find("replay check failed: call "), std::string::npos) << checked.err;
  // Still false, so the guard never fired and the replay ended by itself.
  EXPECT_FALSE(stop_);

  const Result replayed = Run({"replay", capture});
  // Without --check, leaving the capture is no failure: the run ends as interrupted, with the same
  // 130 as the captured one.
  EXPECT_EQ(replayed.exitCode, 130) << replayed.err;
  EXPECT_NE(replayed.err.find("orvexa-cli: Replay left the capture at "), std::string::npos)
      << replayed.err;
  EXPECT_NE(replayed.err.find("interrupted (the replay has left its capture) after "),
            std::string::npos)
      << replayed.err;
  EXPECT_FALSE(stop_);
}

TEST_F(CaptureReplay, TheReplayedCommandReadsItsFileBesideTheCaptureAndWritesNothingOfTheRun) {
  ASSERT_EQ(Run({"--virtual", "--capture", File("program.jsonl").string(), "program",
                 File("chip.orx").string(), "--audit", File("audit.log").string()})
                .exitCode,
            0);
  // Sent to someone else, with the file it programmed, and no audit log.
  std::filesystem::create_directories(File("sent"));
  std::filesystem::rename(File("program.jsonl"), File("sent/program.jsonl"));
  // The header still names the file at its old path, where nothing is left, so the replay can pass
  // only by looking beside the capture.
  std::filesystem::rename(File("chip.orx"), File("sent/chip.orx"));
  std::filesystem::remove(File("audit.log"));

  const Result result = Run({"replay", File("sent/program.jsonl").string(), "--check"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Both places are looked at: the path the command line names and the folder the capture now lies
  // in.
  EXPECT_FALSE(std::filesystem::exists(File("audit.log")));
  EXPECT_FALSE(std::filesystem::exists(File("sent/audit.log")));
}

TEST_F(CaptureReplay, TheReplayOpensTheBoxTheRunOpenedAndLeavesTheSettingsFileAlone) {
  // A second box listed first, the demo's box used last.
  sim::SimDriver both(clock_);
  both.AddBox("OX-OTHER-0002").AddChip(3);
  sim::VirtualBox& demo = sim::AddDemoBox(both);
  runDriver_ = &both;
  const platform::IniSettingsFile settings(
      platform::SettingsBesideExecutable(folder_ / "orvexa-interface"));
  // Makes the capturing run open the demo box although the other one is listed first.
  settings.WriteString(link::InterfaceLink::kPortOptionsSection,
                       link::InterfaceLink::kLastOpenedKey, "OX-DEMO-0001");
  ASSERT_EQ(Run({"--virtual", "--capture", File("c.jsonl").string(), "power", "status"}).exitCode,
            0);
  // Shows that the demo box really was the one used. Had both runs opened the other box, the check
  // below would pass without proving anything.
  ASSERT_FALSE(demo.CommandLog().empty());
  // Since then another box was used on this computer.
  settings.WriteString(link::InterfaceLink::kPortOptionsSection,
                       link::InterfaceLink::kLastOpenedKey, "OX-OTHER-0002");
  const std::string before = ReadBytes(settings.Path());

  const Result result = Run({"replay", File("c.jsonl").string(), "--check"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The settings now name OX-OTHER-0002, and a replay that noted the box it opened would change
  // them back to OX-DEMO-0001.
  EXPECT_EQ(ReadBytes(settings.Path()), before);
}

TEST_F(CaptureReplay, ACaptureWhoseCommandLineCannotBeRunIsRefused) {
  const struct {
    // nullopt is a header with no command line at all, which is told apart from a list that holds
    // only the program's name.
    std::optional<std::vector<std::string>> commandLine;
    const char* told;
  } cases[] = {
      {std::nullopt, "holds no command line to run: orvexa-tests made it"},
      {std::vector<std::string>{"orvexa-cli"}, "holds no command line to run"},
      {std::vector<std::string>{"orvexa-cli", "read", "--colour"},
       "its command line cannot be run: unknown option --colour"},
      {std::vector<std::string>{"orvexa-cli", "replay", "x.jsonl"},
       "its command line runs no command on a box"},
      {std::vector<std::string>{"orvexa-cli", "--help"},
       "its command line runs no command on a box"},
  };
  for (const auto& c : cases) {
    // The cases share one file name and a capture does not overwrite, so the last one goes first.
    // In the first round there is nothing to remove, which is no error.
    std::filesystem::remove(File("c.jsonl"));
    {
      // The enclosing block ends the capture before the replay reads its file. No driver call is
      // made in it, so the refusal rests on the header alone.
      capture::CaptureDriver capture(driver_, clock_);
      capture::CaptureHeader header;
      header.program = "orvexa-tests";
      header.commandLine = c.commandLine;
      ASSERT_EQ(
          capture.Start(
              {File("c.jsonl"), header, capture::CaptureSettings::kDefaultSizeLimitBytes, {}}),
          "");
    }
    const int requests = driverRequests_;
    const Result result = Run({"replay", File("c.jsonl").string(), "--check"});
    EXPECT_EQ(result.exitCode, 1) << c.told;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    EXPECT_EQ(driverRequests_, requests);
  }
}

TEST_F(CaptureReplay, AReplayThatLeavesItsCaptureSaysSoOnceAndGoesOn) {
  // The supply on before and after, so that the box the replay goes on
  // with has its chip powered.
  ASSERT_EQ(Run({"--virtual", "power", "on"}).exitCode, 0);
  ASSERT_EQ(Run({"--virtual", "--capture", File("three.jsonl").string(), "read", "--count", "3"})
                .exitCode,
            0);
  // Six readouts are asked of a capture that holds three, so the replay has to go on after its
  // end; without --check this still ends with 0.
  const Result result = Run({"--replay", File("three.jsonl").string(), "read", "--count", "6"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 6u) << result.out;
  const std::vector<std::string> told = Lines(result.err);
  ASSERT_EQ(told.size(), 1u) << result.err;
  // rfind from position 0 tests for a prefix. The time is compared only as far as 0.3, leaving its
  // further digits open.
  EXPECT_EQ(told.front().rfind("orvexa-cli: Replay left the capture at 0.3", 0), 0u) << told[0];
}

}  // namespace
}  // namespace orvexa::testing
