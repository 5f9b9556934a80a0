// orvexa-cli started as a user starts it: on the stand-in for the vendor's
// D2XX library (list, read, program) and on its own virtual box in real
// time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

#include "JsonReader.h"
#include "ProgramRun.h"

namespace orvexa {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

constexpr char kSerial[] = "OXCLI0042";

std::vector<std::string> Lines(const std::string& text) {
  // A newline at the end adds no empty line, and a last line without one still counts: "a\nb\n"
  // and "a\nb" both give two. Empty text gives no lines, so back() may be used only where
  // something is known to be there.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string ReadText(const fs::path& path) {
  // A file that cannot be opened reads as empty text. The polling in AnyRegisterWrite relies on
  // this while the wire record does not exist yet.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environment that puts the program on the stand-in, which answers at
// once (the reply is there when the program first looks, so a busy machine
// cannot make it late), a register write after `writeLatencyMs`, and records
// the wire in wire.log.
std::vector<std::string> OnStandIn(const ProgramRun& run, int writeLatencyMs = 0) {
  // Each run records into its own folder, so the wire record read after a run holds that run's
  // calls only.
  return {"ORVEXA_STANDIN_LATENCY_MS=0",
          "ORVEXA_STANDIN_WRITE_LATENCY_MS=" + std::to_string(writeLatencyMs),
          std::string("LD_LIBRARY_PATH=") + ORVEXA_STANDIN_FOLDER,
          std::string("ORVEXA_STANDIN_SERIAL=") + kSerial,
          "ORVEXA_STANDIN_WIRE=" + (run.Folder() / "wire.log").string(),
          "ORVEXA_DRIVER=d2xx"};
}

// Its exit code; -1 when a signal killed it.
int ExitCode(const ProgramRun& run) {
  // The tests expect codes of 0 and above, so -1 can never be taken for an expected end.
  return WIFEXITED(run.Status()) ? WEXITSTATUS(run.Status()) : -1;
}

// Runs orvexa-cli to its end; its exit code, and its output (stdout and
// stderr together) in `output`.
int RunCli(ProgramRun& run, const std::vector<std::string>& arguments, std::string& output,
           bool onStandIn = true) {
  run.Start(arguments, onStandIn ? OnStandIn(run) : std::vector<std::string>{});
  // An EXPECT because the function returns a value; the output is still collected after a timeout,
  // so the caller can show it.
  EXPECT_TRUE(run.WaitForEnd(std::chrono::seconds(120))) << "it did not end";
  output = run.OutputText();
  return ExitCode(run);
}

// The writes of the stand-in's record, as their bytes.
std::vector<std::string> Writes(const fs::path& wire) {
  std::vector<std::string> writes;
  for (const std::string& line : Lines(ReadText(wire))) {
    if (line.rfind("write ", 0) == 0) {
      // Skips "write " and the field after it, and keeps the rest: "write N 90 3 0" gives "90 3
      // 0". The bytes are in decimal.
      const std::size_t bytes = line.find(' ', 6);
      writes.push_back(line.substr(bytes + 1));
    }
  }
  return writes;
}

// However the run ended, the box last heard the supply switched back off, as
// it was found, and its closing.
void ExpectSupplyOffAndClosed(const ProgramRun& run) {
  const fs::path wire = run.Folder() / "wire.log";
  const std::vector<std::string> writes = Writes(wire);
  // Searched from the back, so that the last switching counts and the earlier one, which put the
  // supply on, is passed over. The run must have ended before this is called.
  const auto switched = std::find_if(writes.rbegin(), writes.rend(), [](const std::string& bytes) {
    return bytes.rfind("90 3 ", 0) == 0;
  });
  // Leaves this helper only, not the calling test, and keeps the end iterator from being
  // dereferenced below.
  ASSERT_NE(switched, writes.rend()) << "the supply was never switched";
  EXPECT_EQ(*switched, "90 3 0") << "the supply off as it was found";
  EXPECT_EQ(Lines(ReadText(wire)).back(), "close");
}

bool AnyRegisterWrite(const ProgramRun& run) {
  for (const std::string& bytes : Writes(run.Folder() / "wire.log")) {
    // 89 is 'Y', the register write, and 0 the chip's address. The space at the end keeps a longer
    // number from matching.
    if (bytes.rfind("89 0 ", 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(CliEndToEnd, ListsTheBoxThroughTheVendorLibrary) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-list");
  std::string output;
  ASSERT_EQ(RunCli(run, {"list", "--format", "csv"}, output), 0) << output;
  // `output` holds stderr as well, so the comparison also shows that nothing was printed besides
  // the two lines.
  EXPECT_EQ(Lines(output), (std::vector<std::string>{
                               "index,description,serial,open_elsewhere,orvexa_box",
                               std::string("0,Orvexa interface,") + kSerial + ",no,yes",
                           }));
}

TEST(CliEndToEnd, ReadsThroughTheVendorLibraryAndLeavesTheSupplyOff) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-read");
  std::string output;
  ASSERT_EQ(RunCli(run, {"read", "--count", "5", "--interval", "20", "--format", "csv"}, output), 0)
      << output;
  const std::vector<std::string> lines = Lines(output);
  ASSERT_EQ(lines.size(), 6u) << output;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(",Magnet in range,"), std::string::npos) << lines[i];
  }
  const std::vector<std::string> writes = Writes(run.Folder() / "wire.log");
  // One "86 0" is sent for each readout, so five of them show that none was left out or repeated.
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "86 0"), 5);
  // Keeps size() - 2 below from wrapping round when there are fewer than two writes.
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], "90 3 0") << "the supply off as it was found";
  EXPECT_EQ(writes.back(), "90 4 0");
  EXPECT_EQ(Lines(ReadText(run.Folder() / "wire.log")).back(), "close");
}

// Ctrl-C's SIGINT, a shutdown's SIGTERM, and SIGHUP when the terminal or the
// SSH session has gone.
TEST(CliEndToEnd, AnEndlessReadEndsCleanlyOnEverySignalToEnd) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-endless");
    run.Start({"read", "--count", "0", "--interval", "20", "--format", "csv"}, OnStandIn(run));
    // More than five lines means the heading and at least five rows, or the start of the fifth, so
    // the signal comes while the read is well under way.
    ASSERT_TRUE(run.RunUntil([&run] { return Lines(run.OutputText()).size() > 5; }))
        << run.OutputText();
    ASSERT_TRUE(run.Signal(signal)) << "it did not end after signal " << signal;
    // The same 130 for all three signals, not one code for each. A signal that killed the program
    // would give -1 here.
    EXPECT_EQ(ExitCode(run), 130) << "signal " << signal << ": " << run.OutputText();
    EXPECT_NE(run.OutputText().find("orvexa-cli: interrupted after "), std::string::npos)
        << run.OutputText();
    ExpectSupplyOffAndClosed(run);
  }
}

// orvexa-cli read --count 0 --format csv | head -3
TEST(CliEndToEnd, APipeWhoseReaderGoesEndsTheReadWithTheSupplyAsFound) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-pipe");
  run.Start({"read", "--count", "0", "--interval", "20", "--format", "csv"}, OnStandIn(run),
            ProgramRun::Stdout::Pipe);
  // Takes three lines and closes the reading end, as head does. The program learns of it only at a
  // later write, which then fails.
  EXPECT_EQ(Lines(run.ReadLinesAndClose(3)).size(), 3u);
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60))) << "it did not end";
  EXPECT_EQ(ExitCode(run), 130) << "not killed by SIGPIPE: " << run.Status() << run.OutputText();
  // Only stdout went into the pipe; the message on stderr is still collected.
  EXPECT_NE(run.OutputText().find("orvexa-cli: interrupted after "), std::string::npos)
      << run.OutputText();
  ExpectSupplyOffAndClosed(run);
}

// orvexa-cli read --count 0 > /dev/full
TEST(CliEndToEnd, OutputToAFullDeviceEndsTheRunAtOnceAsAFailure) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-full");
  // /dev/full opens as usual but fails each write with ENOSPC, whose text begins "No space left".
  run.Start({"read", "--count", "0", "--interval", "20", "--format", "csv"}, OnStandIn(run),
            ProgramRun::Stdout::Full);
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60))) << "it ran on";
  EXPECT_EQ(ExitCode(run), 1) << run.OutputText();
  EXPECT_NE(run.OutputText().find("orvexa-cli: the output could not be written: No space left"),
            std::string::npos)
      << run.OutputText();
  const std::vector<std::string> writes = Writes(run.Folder() / "wire.log");
  // A single readout was made, so the row is written out at once. Kept in a buffer, the failure
  // would show only after many more readouts.
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "86 0"), 1) << "the first row failed";
  ExpectSupplyOffAndClosed(run);
}

// SIGHUP while the registers are written: the step is finished, the supply
// put back as found, and the run's end recorded with the step it reached.
TEST(CliEndToEnd, AProgramRunHungUpOnEndsCleanlyAndIsAudited) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-program-hup");
  // The audit log is named without a folder on the command line below and is read back from
  // run.Folder(), which is where the program runs.
  const fs::path file = run.Folder() / "line.orx";
  std::ofstream(file, std::ios::binary)
      << std::string("\x00\x00\x34\x12\x00\x00\x03\x00", 8) << std::string(8, '\0');
  // Register writes slow enough that the run is caught in its middle.
  run.Start({"program", file.string(), "--audit", "audit.log"}, OnStandIn(run, 300));
  // Waits for the first register write on the wire. With 300 ms for each, several are still to
  // come when the signal arrives.
  ASSERT_TRUE(run.RunUntil([&run] { return AnyRegisterWrite(run); })) << run.OutputText();
  ASSERT_TRUE(run.Signal(SIGHUP)) << "it did not end";
  EXPECT_EQ(ExitCode(run), 130) << run.OutputText();
  ExpectSupplyOffAndClosed(run);
  const std::vector<std::string> audit = Lines(ReadText(run.Folder() / "audit.log"));
  // One line for the start and one for the end, so an interrupted run is recorded as completely as
  // a finished one.
  ASSERT_EQ(audit.size(), 2u);
  const std::optional<testing::JsonValue> end = testing::ReadJson(audit[1]);
  ASSERT_TRUE(end) << audit[1];
  EXPECT_EQ((*end)["result"].text, "interrupted");
  // Only the beginning is compared, because the step the run had reached depends on timing.
  EXPECT_EQ((*end)["reason"].text.rfind("interrupted before ", 0), 0u) << audit[1];
  EXPECT_EQ((*end)["box"].text, kSerial);
}

// Killed outright, a run leaves the record of its start behind.
TEST(CliEndToEnd, AKilledProgramRunLeavesItsStartRecord) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-program-kill");
  const fs::path file = run.Folder() / "line.orx";
  // Sixteen bytes are the eight words of a chip file, here all zero. The temporary stream is
  // closed at the end of the statement, so the file is complete before the program starts.
  std::ofstream(file, std::ios::binary) << std::string(16, '\0');
  run.Start({"program", file.string(), "--audit", "audit.log"}, OnStandIn(run, 300));
  ASSERT_TRUE(run.RunUntil([&run] { return AnyRegisterWrite(run); })) << run.OutputText();
  // SIGKILL cannot be caught, so the program gets no chance to tidy up or write anything more.
  // That is why the supply is not checked here.
  ASSERT_TRUE(run.Signal(SIGKILL));
  const std::vector<std::string> audit = Lines(ReadText(run.Folder() / "audit.log"));
  // The start record has to be in the file before the first register write, or a kill at this
  // point would leave no trace of the run.
  ASSERT_EQ(audit.size(), 1u);
  const std::optional<testing::JsonValue> start = testing::ReadJson(audit[0]);
  ASSERT_TRUE(start) << audit[0];
  EXPECT_EQ((*start)["event"].text, "start");
  EXPECT_EQ((*start)["file"].text, file.string());
}

TEST(CliEndToEnd, ListWithoutTheDriverLibraryIsExitCodeThree) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-nolibrary");
  // The library path is the run's own folder, which holds no driver library, and d2xx is asked for
  // by name.
  run.Start({"list"}, {"LD_LIBRARY_PATH=" + run.Folder().string(), "ORVEXA_DRIVER=d2xx"});
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(ExitCode(run), 3) << run.OutputText();
  EXPECT_NE(run.OutputText().find("D2XX driver library"), std::string::npos) << run.OutputText();
}

TEST(CliEndToEnd, ProgramsThroughTheVendorLibraryAndAudits) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-program");
  const fs::path file = run.Folder() / "line.orx";
  // Address 0, CCW with zero 0x234, resolution 512.
  std::ofstream(file, std::ios::binary)
      << std::string("\x00\x00\x34\x12\x00\x00\x03\x00", 8) << std::string(8, '\0');
  std::string output;
  ASSERT_EQ(RunCli(run, {"program", file.string(), "--audit", "audit.log"}, output), 0) << output;
  EXPECT_NE(output.find("verified: registers 48 to 55 and EEPROM 0 to 7 equal the file"),
            std::string::npos)
      << output;
  const std::vector<std::string> writes = Writes(run.Folder() / "wire.log");
  // EEPROM 1 and 3 written with the file's words.
  EXPECT_NE(std::find(writes.begin(), writes.end(), "89 0 1 18 52"), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), "89 0 3 0 3"), writes.end());
  const std::vector<std::string> audit = Lines(ReadText(run.Folder() / "audit.log"));
  ASSERT_EQ(audit.size(), 2u) << "the run's start and its end";
  const std::optional<testing::JsonValue> end = testing::ReadJson(audit[1]);
  ASSERT_TRUE(end) << audit[1];
  EXPECT_EQ((*end)["box"].text, kSerial);
  EXPECT_EQ((*end)["address"].number, 0.0);
  EXPECT_EQ((*end)["result"].text, "pass");
  EXPECT_FALSE((*end)["virtual"].flag);
  // The 16 bytes in the file's own order, low byte first, so the text can be compared directly
  // with a dump of the file.
  EXPECT_EQ((*end)["read_back"].text, "00003412000003000000000000000000");
}

TEST(CliEndToEnd, ReadsTheVirtualBoxOnVirtualTime) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-virtual");
  std::string output;
  run.Start({"--virtual", "read", "--count", "40", "--interval", "50", "--format", "csv"},
            {"ORVEXA_VIRTUAL_TIME=1"});
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(120))) << "it did not end";
  // WEXITSTATUS means something only for a program that exited by itself, so this comes first.
  ASSERT_TRUE(WIFEXITED(run.Status()));
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << run.OutputText();
  const std::vector<std::string> lines = Lines(run.OutputText());
  ASSERT_EQ(lines.size(), 41u) << run.OutputText();
  EXPECT_EQ(lines[0].rfind("time_ms,", 0), 0u);
  // The magnet turns a quarter turn a second: 4.5° every 50 ms. The wall
  // clock goes with virtual time.
  const auto msOfDay = [](const std::string& wallTime) {
    // "2026-12-16T12:00:00.050Z"
    return std::stol(wallTime.substr(11, 2)) * 3'600'000 +
           std::stol(wallTime.substr(14, 2)) * 60'000 + std::stol(wallTime.substr(17, 2)) * 1000 +
           std::stol(wallTime.substr(20, 3));
  };
  long firstWallMs = 0;
  double first = 0.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, ',');) {
      fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 10u) << lines[i];
    // The times are exact, 0 to 1950 ms in steps of 50, because on virtual time no delay of the
    // machine can enter.
    EXPECT_EQ(fields[0], std::to_string((i - 1) * 50));
    EXPECT_EQ(fields[5], "Magnet in range");
    const double degrees = std::stod(fields[3]);
    first = i == 1 ? degrees : first;
    firstWallMs = i == 1 ? msOfDay(fields[9]) : firstWallMs;
    // The day's 86,400,000 ms are added for a run that crosses midnight: from 23:59:59.990 to
    // 00:00:00.040 the difference is 40 - 86,399,990 + 86,400,000 = 50.
    EXPECT_EQ((msOfDay(fields[9]) - firstWallMs + 86'400'000) % 86'400'000,
              static_cast<long>(i - 1) * 50)
        << lines[i];
    // The angle may pass 360 on the way: from 350 to 8 gives 8 - 350 + 360 = 18, four steps of
    // 4.5. The last row is 39 steps on, 175.5, so the expected value itself never wraps. The
    // tolerance is a third of a step, so a row out by one step is noticed.
    EXPECT_NEAR(std::fmod(degrees - first + 360.0, 360.0), 4.5 * static_cast<double>(i - 1), 1.5)
        << lines[i];
  }

  // Virtual time is for the virtual box only.
  ProgramRun usb(ORVEXA_CLI_PROGRAM, "e2e-cli-virtual-usb");
  usb.Start({"list"}, {"ORVEXA_VIRTUAL_TIME=1"});
  ASSERT_TRUE(usb.WaitForEnd(std::chrono::seconds(60)));
  // A run on the computer's own driver is refused with a message; the variable is not quietly
  // ignored.
  EXPECT_EQ(WEXITSTATUS(usb.Status()), 3) << usb.OutputText();
  EXPECT_NE(usb.OutputText().find("--virtual or --replay only"), std::string::npos)
      << usb.OutputText();
}

TEST(CliEndToEnd, FastCapturesAndReplaysOnVirtualTime) {
  // Half a minute of readouts, captured and replayed with --fast: far
  // quicker than the half minute each takes in real time.
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-fast");
  // Shared by the capturing run and the replay, so that both are sure to ask for the same
  // readouts.
  const std::vector<std::string> read{"read", "--count",  "300", "--interval",
                                      "100",  "--format", "csv"};
  std::vector<std::string> captured{"--virtual", "--fast", "--capture", "run.capture.jsonl"};
  captured.insert(captured.end(), read.begin(), read.end());
  const auto started = std::chrono::steady_clock::now();
  run.Start(captured, {});
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(20))) << "it did not end";
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << run.OutputText();
  const std::string rows = run.OutputText();
  ASSERT_EQ(Lines(rows).size(), 301u) << rows;

  const fs::path capture = run.Folder() / "run.capture.jsonl";
  ProgramRun replay(ORVEXA_CLI_PROGRAM, "e2e-cli-fast-replay");
  // The replay runs in another folder, so it needs the capture's full path and not the bare name
  // the first run was given.
  std::vector<std::string> replayed{"--replay", capture.string(), "--fast"};
  replayed.insert(replayed.end(), read.begin(), read.end());
  replay.Start(replayed, {});
  ASSERT_TRUE(replay.WaitForEnd(std::chrono::seconds(20))) << "it did not end";
  EXPECT_EQ(WEXITSTATUS(replay.Status()), 0) << replay.OutputText();
  // Stderr is part of both texts, so a notice that the replay had left its capture would fail this
  // too.
  EXPECT_EQ(replay.OutputText(), rows);

  ProgramRun check(ORVEXA_CLI_PROGRAM, "e2e-cli-fast-check");
  // --quiet keeps the message of a passed check out of the output, which is compared with the rows
  // alone.
  check.Start({"replay", capture.string(), "--check", "--fast", "--quiet"}, {});
  ASSERT_TRUE(check.WaitForEnd(std::chrono::seconds(20))) << "it did not end";
  EXPECT_EQ(WEXITSTATUS(check.Status()), 0) << check.OutputText();
  EXPECT_EQ(check.OutputText(), rows);
  // The time covers all three runs together, which would take about 90 s at the speed of the
  // readouts.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
}  // namespace orvexa
