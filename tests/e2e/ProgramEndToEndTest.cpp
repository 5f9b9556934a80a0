// The shipped programs, started as a user would start them, on the stand-in
// for the vendor's D2XX library: what they send to the interface box over a
// few seconds of running, how often they look at the receive queue, and what
// they leave in the settings file; and how they take their options. The
// checks look at the order and number of the calls, not at their timing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace orvexa {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

constexpr char kSerial[] = "OXE2E0042";

// One line of the stand-in's record.
struct WireEvent {
  std::string kind;  // "open", "write", "poll", "read" or "close"
  std::uint32_t tick = 0;
  std::vector<int> bytes;  // of a write; of a poll or read: the count
};

std::vector<WireEvent> ReadWire(const fs::path& path) {
  std::vector<WireEvent> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    WireEvent event;
    words >> event.kind;
    if (event.kind != "open" && event.kind != "close") {
      words >> event.tick;
      for (int number = 0; words >> number;) {
        event.bytes.push_back(number);
      }
    }
    events.push_back(event);
  }
  return events;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The indexes of the writes of exactly these bytes.
std::vector<std::size_t> WritesOf(const std::vector<WireEvent>& events,
                                  const std::vector<int>& bytes) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == "write" && events[i].bytes == bytes) {
      found.push_back(i);
    }
  }
  return found;
}

const std::vector<int> kScan = {'X'};
const std::vector<int> kReadAll = {'W', 0};
const std::vector<int> kReadOutputs = {'V', 0};

bool SeenEnough(const std::vector<WireEvent>& events) {
  return WritesOf(events, kScan).size() >= 3 && !WritesOf(events, kReadAll).empty() &&
         WritesOf(events, kReadOutputs).size() >= 5;
}

// A program of ours on the stand-in library, recording into the run's folder.
class OnStandIn {
 public:
  explicit OnStandIn(const char* program) : run_(program, "e2e") {}

  // Starts it with these arguments and further variables. The box answers
  // at once, unless they say otherwise: the reply is then there when the
  // program first looks, so a busy machine cannot make it late.
  void Start(const std::vector<std::string>& arguments, std::vector<std::string> variables = {}) {
    variables.insert(variables.end(), {
                                          "ORVEXA_STANDIN_LATENCY_MS=0",
                                          std::string("LD_LIBRARY_PATH=") + ORVEXA_STANDIN_FOLDER,
                                          "QT_QPA_PLATFORM=offscreen",
                                          "ORVEXA_STANDIN_WIRE=" + Wire().string(),
                                          std::string("ORVEXA_STANDIN_SERIAL=") + kSerial,
                                      });
    run_.Start(arguments, variables);
  }
  bool RunUntilSeenEnough() {
    return run_.RunUntil([this] { return SeenEnough(ReadWire(Wire())); });
  }
  fs::path Wire() const { return run_.Folder() / "wire.log"; }
  ProgramRun& Run() { return run_; }

 private:
  ProgramRun run_;
};

// Runs until enough went over the wire, then ends the program as a session's
// shutdown does and checks that it ended well.
std::vector<WireEvent> RunAndEnd(OnStandIn& program) {
  const bool ranLongEnough = program.RunUntilSeenEnough();
  EXPECT_TRUE(program.Run().Terminate()) << "the program did not end after SIGTERM";
  EXPECT_TRUE(ranLongEnough) << "the program stopped early or never got that far:\n"
                             << program.Run().OutputText();
  EXPECT_TRUE(WIFEXITED(program.Run().Status())) << program.Run().OutputText();
  EXPECT_EQ(WEXITSTATUS(program.Run().Status()), 0) << program.Run().OutputText();
  return ReadWire(program.Wire());
}

std::vector<WireEvent> Writes(const std::vector<WireEvent>& events) {
  std::vector<WireEvent> writes;
  for (const WireEvent& event : events) {
    if (event.kind != "poll" && event.kind != "read") {
      writes.push_back(event);
    }
  }
  return writes;
}

TEST(ProgramEndToEnd, RunsTheBoxFromStartToCloseAndRemembersIt) {
  OnStandIn program(ORVEXA_PROGRAM);
  // The option wins over the variable, even over a wrong one.
  program.Start({"--driver", "d2xx"}, {"ORVEXA_DRIVER=nonsense"});
  const std::vector<WireEvent> events = Writes(RunAndEnd(program));
  ASSERT_GE(events.size(), 6u);

  // Opened by its serial number; the link set-up and the power-on.
  EXPECT_EQ(events[0].kind, "open");
  const std::vector<std::vector<int>> start = {
      {'Z', 2, 240}, {'Z', 4, 0}, {'Z', 3, 255}, {'Z', 4, 0}};
  for (std::size_t i = 0; i < start.size(); ++i) {
    EXPECT_EQ(events[1 + i].bytes, start[i]) << "write " << i << " at the start";
  }

  // Bus scans about once a second: never more than a couple in one second.
  const std::vector<std::size_t> scans = WritesOf(events, kScan);
  ASSERT_GE(scans.size(), 3u);
  const std::uint32_t scanSpan = events[scans.back()].tick - events[scans.front()].tick;
  EXPECT_GE(scanSpan / (scans.size() - 1), 500u) << "scans closer than once a second";

  // The whole chip is read once a chip was found, and the outputs go on
  // being read while "Continuously refreshed" is ticked.
  const std::vector<std::size_t> readAlls = WritesOf(events, kReadAll);
  ASSERT_FALSE(readAlls.empty());
  EXPECT_GT(readAlls.front(), scans.front());
  const std::vector<std::size_t> outputReads = WritesOf(events, kReadOutputs);
  ASSERT_GE(outputReads.size(), 5u);
  EXPECT_GT(outputReads.back(), readAlls.front());

  // Closing switched the chip off, checked it, and closed the link.
  ASSERT_EQ(events.back().kind, "close");
  const std::vector<std::size_t> offs = WritesOf(events, {'Z', 3, 0});
  ASSERT_EQ(offs.size(), 1u);
  EXPECT_GT(offs.front(), outputReads.back());
  EXPECT_EQ(events[events.size() - 2].bytes, (std::vector<int>{'Z', 4, 0}));
  EXPECT_EQ(offs.front(), events.size() - 3);

  // The box opened is remembered beside the program.
  const std::string settings = ReadText(program.Run().Folder() / "orvexa-interface.ini");
  EXPECT_NE(settings.find("[Port Options]"), std::string::npos) << settings;
  EXPECT_NE(settings.find(std::string("Last Opened=") + kSerial), std::string::npos) << settings;
}

TEST(ProgramEndToEnd, TheDemoOnARealDriverRunsThatDriversBoxInsteadOfItsOwn) {
  OnStandIn program(ORVEXA_DEMO_PROGRAM);
  program.Start({"--driver", "d2xx"});
  const std::vector<WireEvent> events = Writes(RunAndEnd(program));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, "open");
  EXPECT_GE(WritesOf(events, kReadOutputs).size(), 5u);
  EXPECT_EQ(events.back().kind, "close");
}

// The stand-in signals the arrival of bytes through the library's event
// handle, so the program looks at the queue once right after a command and
// then only when the reply is there: a program that polled while waiting
// would look about every millisecond of the latency timer's 16 ms.
TEST(ProgramEndToEnd, LooksAtTheQueueOnlyAfterTheCommandAndOnceTheReplyIsThere) {
  OnStandIn program(ORVEXA_PROGRAM);
  program.Start({}, {"ORVEXA_DRIVER=d2xx", "ORVEXA_STANDIN_READOUT_LATENCY_MS=16"});
  const std::vector<WireEvent> events = RunAndEnd(program);

  int exchanges = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != "write" || events[i].bytes != kReadOutputs) {
      continue;
    }
    int polls = 0;
    int pollsShort = 0;
    std::size_t next = i + 1;
    for (; next < events.size() && events[next].kind == "poll"; ++next) {
      ++polls;
      pollsShort += events[next].bytes.at(0) < 8 ? 1 : 0;
    }
    if (next == events.size() || events[next].kind != "read" || events[next].bytes.at(0) != 8) {
      continue;  // the last one, cut off by the end
    }
    ++exchanges;
    EXPECT_LE(polls, 2) << "exchange at tick " << events[i].tick;
    EXPECT_LE(pollsShort, 1) << "exchange at tick " << events[i].tick;
  }
  EXPECT_GE(exchanges, 5);
}

TEST(ProgramEndToEnd, AMissingVendorLibraryIsToldOnceAndTheProgramRunsOn) {
  ProgramRun run(ORVEXA_PROGRAM, "e2e-nolib");
  // No stand-in on the library path, and none installed.
  run.Start({"--driver", "d2xx"}, {"QT_QPA_PLATFORM=offscreen", "LD_LIBRARY_PATH="});
  const auto told = [&run] {
    return run.OutputText().find("D2XX driver library") != std::string::npos;
  };
  ASSERT_TRUE(run.RunUntil(told)) << run.OutputText();
  // A few poll cycles later it still runs and has said it only once.
  EXPECT_FALSE(run.RunUntil([] { return false; }, std::chrono::seconds(2)));
  ASSERT_TRUE(run.Terminate());
  const std::string output = run.OutputText();
  const std::size_t first = output.find("D2XX driver library");
  EXPECT_EQ(output.find("D2XX driver library", first + 1), std::string::npos) << output;
  EXPECT_TRUE(WIFEXITED(run.Status()));
}

struct OptionCase {
  std::vector<std::string> arguments;
  std::vector<std::string> variables;
  int exitCode;
  std::string said;  // part of what it writes
};

class TheOptions : public ::testing::TestWithParam<std::tuple<const char*, OptionCase>> {};

TEST_P(TheOptions, EndAtOnceWithTheirExitCodeAndMessage) {
  const auto& [program, option] = GetParam();
  ProgramRun run(program, "e2e-options");
  std::vector<std::string> variables = option.variables;
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  run.Start(option.arguments, variables);
  ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(30))) << "it did not end by itself";
  ASSERT_TRUE(WIFEXITED(run.Status()));
  EXPECT_EQ(WEXITSTATUS(run.Status()), option.exitCode) << run.OutputText();
  EXPECT_NE(run.OutputText().find(option.said), std::string::npos) << run.OutputText();
}

std::string CaseName(const ::testing::TestParamInfo<TheOptions::ParamType>& info) {
  const auto& [program, option] = info.param;
  std::string name = fs::path(program).filename().string() + "_" + std::to_string(info.index);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, TheOptions,
    ::testing::Combine(
        ::testing::Values(ORVEXA_PROGRAM, ORVEXA_DEMO_PROGRAM),
        ::testing::Values(
            OptionCase{{"--driver", "nonsense"}, {}, 2, "unknown driver 'nonsense'"},
            OptionCase{{"--driver=nonsense"}, {}, 2, "unknown driver 'nonsense'"},
            OptionCase{{"--driver"}, {}, 2, "--driver needs a value"},
            OptionCase{{}, {"ORVEXA_DRIVER=nonsense"}, 2, "ORVEXA_DRIVER: unknown driver"},
            OptionCase{{"--help"}, {}, 0, "--driver libftdi"},
            OptionCase{{"-h"}, {"ORVEXA_DRIVER=nonsense"}, 0, "ORVEXA_DRIVER=libftdi|d2xx"})),
    CaseName);

}  // namespace
}  // namespace orvexa
