// Bad usage ends with exit code 2, one clear line and a hint at --help,
// before anything is sent to the box; --help and --version.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "JsonReader.h"
#include "cli/CommandLine.h"

namespace orvexa::testing {
namespace {

// Each test drives the command line through the fixture's Run or straight through
// cli::ParseCommandLine, then compares the exit code, the two output streams and the parsed
// result. The tests that refuse bad usage or ask for help also look at the box's record of sent
// bytes, which must stay empty. The fixture members a test sets, such as driverProblem_, have to
// be set before the Run that is to see them.
class Usage : public CliFixture {};

TEST_F(Usage, EveryMistakeEndsWithExitCodeTwoAndSendsNothing) {
  // The file exists and holds a configuration, so the cases that name it are refused for their
  // arguments and not for a file that cannot be opened.
  WriteConfiguration(File("good.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  const std::string good = File("good.orx").string();
  // With the reason when the message matters.
  const struct {
    std::vector<std::string> arguments;
    // Looked for anywhere in the error text, so a distinctive part such as "name the same file" is
    // enough and the rest of the wording may change.
    const char* reason;
  } cases[] = {
      {{}, ""},
      {{"frobnicate"}, ""},
      {{"--virtual", "list", "--colour"}, ""},
      {{"-x", "list"}, ""},
      {{"--format", "xml", "list"}, ""},
      {{"--format"}, ""},
      {{"--address", "128", "read"}, ""},
      {{"--address", "-1", "read"}, ""},
      {{"--address=7a", "read"}, ""},
      {{"--driver", "serial", "list"}, ""},
      {{"--virtual=yes", "list"}, ""},
      {{"list", "--count", "3"}, ""},
      {{"read", "--count", "many"}, ""},
      {{"read", "--count", "-1"}, ""},
      {{"read", "--interval", "1.5"}, ""},
      {{"read", "extra"}, ""},
      {{"probe", "--seconds", "0"}, ""},
      {{"power"}, ""},
      {{"power", "toggle"}, ""},
      {{"config"}, ""},
      {{"config", "show", "extra"}, ""},
      {{"config", "save"}, ""},
      {{"config", "show", "--force"}, "only 'config save' takes --force"},
      {{"set", "SIGN"}, ""},
      {{"set", "COLOUR", "red"}, ""},
      {{"set", "SIGN", "sideways"}, ""},
      {{"set", "ACC", "4095"}, ""},
      {{"set", "PDTR", "2"}, ""},
      {{"address", "128"}, ""},
      {{"address", "12a"}, ""},
      {{"address", " 7"}, ""},
      {{"zero", "4096"}, ""},
      {{"zero", "there"}, ""},
      {{"zero"}, ""},
      {{"program"}, ""},
      {{"program", good, good}, ""},
      {{"program", good, "--format", "csv"}, "program prints text or json, not csv"},
      {{"verify"}, "verify takes one configuration file"},
      // A negative number is the command's operand, refused by the command.
      {{"address", "-1"}, "address takes the new bus address, 0 to 127"},
      {{"zero", "-1"}, "zero takes a position, 0 to 4095"},
      // Which of two values was meant cannot be known.
      {{"read", "--count", "2", "--count", "3"}, "--count is given more than once"},
      {{"--virtual", "--virtual", "list"}, "--virtual is given more than once"},
      {{"-h", "--help"}, "--help is given more than once"},
      {{"--virtual", "--driver", "d2xx", "list"}, "--driver does not go with --virtual"},
      {{"--version", "list"}, "--version takes no command"},
      // A replay takes the box's place; a capture is its own file.
      {{"--replay", good, "--virtual", "read"}, "--replay does not go with --virtual"},
      {{"--replay", good, "--driver", "d2xx", "read"}, "--replay does not go with --driver"},
      {{"--replay", good, "--capture", good, "read"}, "name the same file"},
      {{"--replay", "", "read"}, "--replay needs a file name"},
      {{"--capture-limit", "5", "read"}, "--capture-limit works with --capture only"},
      {{"--capture", "c.jsonl", "--capture-limit", "0", "read"}, "no size in MiB"},
      {{"--fast", "read"}, "--fast works with --replay or --virtual only"},
      {{"replay"}, "replay takes one capture file"},
      {{"replay", good, "--address", "3"}, "replay takes no --address"},
      {{"replay", good, "--capture", "c.jsonl"}, "replay takes no --capture"},
      {{"replay", good, "--format", "json"}, "replay takes no --format"},
      {{"read", "--check"}, "read takes no option --check"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) {
      // The quotes make stray blanks visible in a failure message: the operand with a leading
      // space shows as ' 7'.
      shown += "'" + argument + "' ";
    }
    // Cleared for each case, so bytes found below were sent by this command line and not by an
    // earlier one.
    box_->ClearRecord();
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << shown << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << shown << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << shown << result.err;
    // One line for the mistake and one for the hint. A mistake reported twice, or followed by a
    // later error, makes a third line and fails here.
    EXPECT_EQ(Lines(result.err).size(), 2u) << shown << result.err;
    EXPECT_TRUE(result.out.empty()) << shown;
    EXPECT_TRUE(box_->SentBytes().empty()) << shown;
  }
}

TEST_F(Usage, HelpForTheProgramAndForEachCommand) {
  const Result overall = Run({"--help"});
  EXPECT_EQ(overall.exitCode, 0);
  // Only the end of the exit code list is matched, which ties the codes 5 and 130 to their
  // meanings.
  EXPECT_NE(overall.out.find("5 verify found a difference, 130 interrupted"), std::string::npos)
      << overall.out;
  for (const char* command : {"list", "info", "probe", "power", "read", "config", "set", "address",
                              "zero", "program", "verify", "lab", "replay"}) {
    // The two blanks in front match an indented entry of the command list, so a command merely
    // named after a single blank in a sentence does not count.
    EXPECT_NE(overall.out.find(std::string("  ") + command), std::string::npos) << command;
    const Result help = Run({command, "--help"});
    EXPECT_EQ(help.exitCode, 0) << command;
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the help opens with the command's own usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: orvexa-cli [OPTIONS] ") + command, 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("Exit codes"), std::string::npos) << command;
  }
  // Each command that changes the chip's registers tells what the supply
  // means for the change.
  for (const char* command : {"set", "address", "zero", "config"}) {
    EXPECT_NE(Run({command, "--help"}).out.find("with the supply found off the command is"),
              std::string::npos)
        << command;
  }
  // The record is not cleared within this test, so one check at the end covers the help runs
  // above.
  EXPECT_TRUE(box_->SentBytes().empty());
}

TEST_F(Usage, VersionTellsTheBuildAndTheDriver) {
  const Result text = Run({"--version"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  // Must stop the test on a mismatch, since the lines are indexed here and again in the JSON half
  // below.
  ASSERT_EQ(lines.size(), 3u) << text.out;
  EXPECT_EQ(lines[0].rfind("orvexa-cli ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("build: ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("driver: ", 0), 0u);

  // Set only after the text run, so that run is made without this problem and the JSON run with
  // it.
  driverProblem_ = "The FTDI D2XX driver library is missing.";
  const Result json = Run({"--driver", "d2xx", "--version", "--format", "json"});
  // A driver that cannot be loaded does not make the version query fail: the exit code stays 0 and
  // the problem is reported as a field.
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const std::optional<JsonValue> value = ReadJson(json.out);
  ASSERT_TRUE(value) << json.out;
  EXPECT_EQ((*value)["driver"].text, "d2xx");
  EXPECT_EQ((*value)["driver_problem"].text, driverProblem_);
  // "orvexa-cli " has 11 characters, so the rest of the first text line is the version, and both
  // formats must give the same one.
  EXPECT_EQ((*value)["version"].text, lines[0].substr(11));
  EXPECT_TRUE(json.err.empty()) << "the driver's problem is part of the answer: " << json.err;
}

TEST_F(Usage, OptionsGoAnywhereAndTheOptionWinsOverTheVariable) {
  environmentDriver_ = "nonsense";
  // The second argument is the variable's value. With no --driver among the arguments it is the
  // one used, and the error must name the variable, since the user typed no such option.
  const cli::ParsedCommandLine bad = cli::ParseCommandLine({"list"}, "nonsense");
  EXPECT_NE(bad.error.find("ORVEXA_DRIVER"), std::string::npos) << bad.error;

  // Mixes both spellings, "--count=5" and "--address 7", and puts the options after the command.
  // The bare "--" ends the options, so "--interval" after it is kept as a plain word, needs no
  // value and is not reported as a mistake.
  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(
      {"read", "--count=5", "--address", "7", "--format=csv", "--virtual", "--", "--interval"}, "");
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.invocation.words, (std::vector<std::string>{"read", "--interval"}));
  // A command's own option is kept as text, "5", while the common ones below arrive already
  // converted: the address as the number 7, the format as an enumerator.
  EXPECT_EQ(parsed.invocation.Option("count"), "5");
  EXPECT_EQ(parsed.invocation.common.address, 7);
  EXPECT_EQ(parsed.invocation.common.format, cli::OutputFormat::Csv);
  EXPECT_TRUE(parsed.invocation.common.virtualBox);

  // The same variable value that was refused above must do no harm here, because --driver is given
  // and the variable is then not judged.
  const cli::ParsedCommandLine driver =
      cli::ParseCommandLine({"list", "--driver", "d2xx"}, "nonsense");
  EXPECT_TRUE(driver.error.empty()) << driver.error;
  EXPECT_EQ(driver.invocation.common.driver, ftdi::DriverKind::D2xx);
  // The virtual box needs no driver, whatever the variable says.
  EXPECT_TRUE(cli::ParseCommandLine({"--virtual", "list"}, "d2xx").error.empty());
}

}  // namespace
}  // namespace orvexa::testing
