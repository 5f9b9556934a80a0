// orvexa-cli started as a user starts it: on the stand-in for the vendor's
// D2XX library (list, read, program) and on its own virtual box in real
// time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "ProgramRun.h"

namespace orvexa {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

constexpr char kSerial[] = "OXCLI0042";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs orvexa-cli to its end; its exit code, and its output (stdout and
// stderr together) in `output`.
int RunCli(ProgramRun& run, const std::vector<std::string>& arguments, std::string& output,
           bool onStandIn = true) {
  std::vector<std::string> variables;
  if (onStandIn) {
    // The box answers at once: the reply is there when the program first
    // looks, so a busy machine cannot make it late.
    variables = {
        "ORVEXA_STANDIN_LATENCY_MS=0", std::string("LD_LIBRARY_PATH=") + ORVEXA_STANDIN_FOLDER,
        std::string("ORVEXA_STANDIN_SERIAL=") + kSerial,
        "ORVEXA_STANDIN_WIRE=" + (run.Folder() / "wire.log").string(), "ORVEXA_DRIVER=d2xx"};
  }
  run.Start(arguments, variables);
  EXPECT_TRUE(run.WaitForEnd(std::chrono::seconds(120))) << "it did not end";
  output = run.OutputText();
  return WIFEXITED(run.Status()) ? WEXITSTATUS(run.Status()) : -1;
}

// The writes of the stand-in's record, as their bytes.
std::vector<std::string> Writes(const fs::path& wire) {
  std::vector<std::string> writes;
  for (const std::string& line : Lines(ReadText(wire))) {
    if (line.rfind("write ", 0) == 0) {
      const std::size_t bytes = line.find(' ', 6);
      writes.push_back(line.substr(bytes + 1));
    }
  }
  return writes;
}

TEST(CliEndToEnd, ListsTheBoxThroughTheVendorLibrary) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-list");
  std::string output;
  ASSERT_EQ(RunCli(run, {"list", "--format", "csv"}, output), 0) << output;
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
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "86 0"), 5);
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], "90 3 0") << "the supply off as it was found";
  EXPECT_EQ(writes.back(), "90 4 0");
  EXPECT_EQ(Lines(ReadText(run.Folder() / "wire.log")).back(), "close");
}

TEST(CliEndToEnd, AnEndlessReadEndsCleanlyOnTheTerminationSignal) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-endless");
  run.Start({"read", "--count", "0", "--interval", "20", "--format", "csv"},
            {"ORVEXA_STANDIN_LATENCY_MS=0", std::string("LD_LIBRARY_PATH=") + ORVEXA_STANDIN_FOLDER,
             std::string("ORVEXA_STANDIN_SERIAL=") + kSerial,
             "ORVEXA_STANDIN_WIRE=" + (run.Folder() / "wire.log").string(), "ORVEXA_DRIVER=d2xx"});
  ASSERT_TRUE(run.RunUntil([&run] { return Lines(run.OutputText()).size() > 5; }))
      << run.OutputText();
  ASSERT_TRUE(run.Terminate()) << "it did not end after SIGTERM";
  ASSERT_TRUE(WIFEXITED(run.Status())) << run.OutputText();
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << run.OutputText();
  const std::vector<std::string> writes = Writes(run.Folder() / "wire.log");
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], "90 3 0") << "the supply off as it was found";
  EXPECT_EQ(Lines(ReadText(run.Folder() / "wire.log")).back(), "close");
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
  const std::string audit = ReadText(run.Folder() / "audit.log");
  EXPECT_EQ(Lines(audit).size(), 1u);
  EXPECT_NE(audit.find(std::string("\"box\": \"") + kSerial + "\", \"address\": 0"),
            std::string::npos)
      << audit;
  EXPECT_NE(audit.find("\"result\": \"pass\", \"differing_bits\": 0"), std::string::npos) << audit;
}

TEST(CliEndToEnd, ReadsTheVirtualBoxOnVirtualTime) {
  ProgramRun run(ORVEXA_CLI_PROGRAM, "e2e-cli-virtual");
  std::string output;
  run.Start({"--virtual", "read", "--count", "40", "--interval", "50", "--format", "csv"},
            {"ORVEXA_VIRTUAL_TIME=1"});
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(120))) << "it did not end";
  ASSERT_TRUE(WIFEXITED(run.Status()));
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << run.OutputText();
  const std::vector<std::string> lines = Lines(run.OutputText());
  ASSERT_EQ(lines.size(), 41u) << run.OutputText();
  EXPECT_EQ(lines[0].rfind("time_ms,", 0), 0u);
  // The magnet turns a quarter turn a second: 4.5° every 50 ms.
  double first = 0.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, ',');) {
      fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 9u) << lines[i];
    EXPECT_EQ(fields[0], std::to_string((i - 1) * 50));
    EXPECT_EQ(fields[5], "Magnet in range");
    const double degrees = std::stod(fields[3]);
    first = i == 1 ? degrees : first;
    EXPECT_NEAR(std::fmod(degrees - first + 360.0, 360.0), 4.5 * static_cast<double>(i - 1), 1.5)
        << lines[i];
  }

  // Virtual time is for the virtual box only.
  ProgramRun usb(ORVEXA_CLI_PROGRAM, "e2e-cli-virtual-usb");
  usb.Start({"list"}, {"ORVEXA_VIRTUAL_TIME=1"});
  ASSERT_TRUE(usb.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(WEXITSTATUS(usb.Status()), 3) << usb.OutputText();
  EXPECT_NE(usb.OutputText().find("--virtual only"), std::string::npos) << usb.OutputText();
}

}  // namespace
}  // namespace orvexa
