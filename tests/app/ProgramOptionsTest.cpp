// The windowed programs' own options: which combinations run, which end at
// once as a usage error, and a capture that cannot be replayed ending the
// program before any window or driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestFolderName.h"
#include "app/ProgramOptions.h"
#include "app/RunProgram.h"

namespace orvexa::app {
namespace {

// One command line with its environment and the outcome expected of it. The last two members are
// compared only when the program is to run; a row that ends early leaves them at false.
struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  // The first member is the driver variable and the second the virtual time variable, with nullptr
  // for one that is not set.
  ProgramEnvironment environment;
  std::optional<int> exitCode;  // nothing: the program runs
  std::string said;             // part of stderr, for a usage error
  bool replaying = false;
  bool fast = false;
};

// GoogleTest calls this to describe a failing row; without it the row would be printed as raw
// bytes.
void PrintTo(const OptionCase& option, std::ostream* out) {
  *out << option.name;
}

class TheOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(TheOptions, RunOrEndWithAUsageError) {
  const OptionCase& option = GetParam();
  // The toolkit's own option is left in place.
  std::vector<std::string> texts = {"orvexa-interface", "-platform", "offscreen"};
  texts.insert(texts.end(), option.arguments.begin(), option.arguments.end());
  // These pointers lead into the strings of texts, so texts must be complete before this loop: a
  // later insert could move the strings and leave argv dangling.
  std::vector<char*> argv;
  for (std::string& text : texts) {
    argv.push_back(text.data());
  }
  // Like the argv of main, the array ends in a null pointer that argc does not count.
  argv.push_back(nullptr);
  int argc = static_cast<int>(texts.size());

  ProgramOptions options;
  ::testing::internal::CaptureStderr();
  const std::optional<int> exitCode =
      TakeProgramOptions(argc, argv.data(), option.environment, "usage\n", options);
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(exitCode, option.exitCode);
  // An early end leaves nothing more to compare. The Help row has an empty text, which find
  // reports at position 0, so that row checks the exit code alone.
  if (option.exitCode) {
    EXPECT_NE(said.find(option.said), std::string::npos) << said;
    return;
  }
  EXPECT_EQ(said, "");
  // The program's own options are gone from argv: "--replay a.jsonl" starts as five arguments and
  // ends as the three of the toolkit. The null pointer at index 3 shows that the terminator moved
  // down with them.
  ASSERT_EQ(argc, 3);
  EXPECT_EQ(std::string(argv[1]), "-platform");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_EQ(options.Replaying(), option.replaying);
  EXPECT_EQ(options.fast, option.fast);
}

// On virtual time a replay is expected to be fast without --fast; without a replay the variable
// leaves fast off.
const ProgramEnvironment kVirtualTime{nullptr, "1"};

// CaptureOverTheReplay spells one file in two ways, so comparing the two texts would not find the
// clash. Help carries a clash of options as well and must still end with 0, so it goes before the
// other checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheOptions,
    ::testing::Values(
        OptionCase{"Replay", {"--replay", "a.jsonl"}, {}, {}, "", true, false},
        OptionCase{"ReplayFast", {"--replay=a.jsonl", "--fast"}, {}, {}, "", true, true},
        OptionCase{
            "ReplayOnVirtualTime", {"--replay", "a.jsonl"}, kVirtualTime, {}, "", true, true},
        // A replay takes no driver, so the environment's is not looked at.
        OptionCase{"ReplayBesideADriverVariable",
                   {"--replay", "a.jsonl"},
                   {"nonsense", nullptr},
                   {},
                   "",
                   true,
                   false},
        OptionCase{"CaptureOfAReplay",
                   {"--replay", "a.jsonl", "--capture", "b.jsonl"},
                   {},
                   {},
                   "",
                   true,
                   false},
        OptionCase{"VirtualTimeWithoutReplay", {"--capture", "b.jsonl"}, kVirtualTime, {}, ""},
        OptionCase{"ReplayWithDriver",
                   {"--replay", "a.jsonl", "--driver", "d2xx"},
                   {},
                   2,
                   "not with --driver"},
        OptionCase{"FastWithoutReplay", {"--fast"}, {}, 2, "it needs --replay FILE"},
        OptionCase{"CaptureOverTheReplay",
                   {"--replay", "a.jsonl", "--capture", "./a.jsonl"},
                   {},
                   2,
                   "would write over the capture"},
        OptionCase{"ReplayWithoutFile", {"--replay"}, {}, 2, "--replay needs a capture file"},
        OptionCase{"ReplayOfNothing", {"--replay="}, {}, 2, "--replay needs a capture file"},
        OptionCase{"CaptureWithoutFile", {"--capture="}, {}, 2, "--capture needs a file"},
        OptionCase{"Help", {"--replay", "a.jsonl", "--driver", "d2xx", "--help"}, {}, 0, ""}),
    [](const ::testing::TestParamInfo<OptionCase>& param) { return param.param.name; });

TEST(ProgramReplayTest, ACaptureThatCannotBeReadEndsTheProgramWithItsLine) {
  // The folder is named after the test and cleared first, so files left by a run that broke off do
  // not matter.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / orvexa::testing::TestFolderName();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "cut.jsonl";
  // A whole header line, then a record that stops inside a string. The unnamed stream is destroyed
  // at the end of this statement, which flushes and closes the file before the program reads it.
  std::ofstream(file) << "{\"format\":\"orvexa-capture\",\"version\":1,\"program\":\"orvexa-"
                         "interface\",\"program_version\":\"1.0.0.0\",\"os\":\"Linux\","
                         "\"driver\":\"virtual\",\"started\":\"2024-05-01T12:34:56.789Z\"}\n"
                         "{\"n\":1,\"t\":0,\"d\":0,\"call\":\"CreateDev";

  // The options are filled in by hand, so this test starts behind the parsing of the command line.
  ProgramOptions options;
  options.replayFile = file;
  std::string argument = "orvexa-interface";
  char* argv[] = {argument.data(), nullptr};
  int argc = 1;
  ::testing::internal::CaptureStderr();
  const int exitCode = RunProgram(argc, argv, options, nullptr, {});
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::filesystem::remove_all(folder);

  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(said.find("line 2"), std::string::npos) << said;
}

}  // namespace
}  // namespace orvexa::app
