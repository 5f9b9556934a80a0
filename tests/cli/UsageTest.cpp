// Bad usage ends with exit code 2, one clear line and a hint at --help,
// before anything is sent to the box.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "cli/CommandLine.h"

namespace orvexa::testing {
namespace {

class Usage : public CliFixture {};

TEST_F(Usage, EveryMistakeEndsWithExitCodeTwoAndSendsNothing) {
  WriteConfiguration(File("good.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--virtual", "list", "--colour"},
      {"-x", "list"},
      {"--format", "xml", "list"},
      {"--format"},
      {"--address", "128", "read"},
      {"--address", "-1", "read"},
      {"--address=7a", "read"},
      {"--driver", "serial", "list"},
      {"--virtual=yes", "list"},
      {"list", "--count", "3"},
      {"read", "--count", "many"},
      {"read", "--count", "-1"},
      {"read", "--interval", "1.5"},
      {"read", "extra"},
      {"probe", "--seconds", "0"},
      {"power"},
      {"power", "toggle"},
      {"config"},
      {"config", "show", "extra"},
      {"config", "save"},
      {"set", "SIGN"},
      {"set", "COLOUR", "red"},
      {"set", "SIGN", "sideways"},
      {"set", "ACC", "4095"},
      {"set", "PDTR", "2"},
      {"address", "128"},
      {"address", "12a"},
      {"address", " 7"},
      {"zero", "4096"},
      {"zero", "there"},
      {"zero"},
      {"program"},
      {"program", File("good.orx").string(), File("good.orx").string()},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::string shown;
    for (const std::string& argument : arguments) {
      shown += "'" + argument + "' ";
    }
    box_->ClearRecord();
    const Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2) << shown << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << shown << result.err;
    EXPECT_EQ(Lines(result.err).size(), 2u) << shown << result.err;
    EXPECT_TRUE(result.out.empty()) << shown;
    EXPECT_TRUE(box_->SentBytes().empty()) << shown;
  }
}

TEST_F(Usage, HelpForTheProgramAndForEachCommand) {
  const Result overall = Run({"--help"});
  EXPECT_EQ(overall.exitCode, 0);
  for (const char* command :
       {"list", "info", "probe", "power", "read", "config", "set", "address", "zero", "program"}) {
    EXPECT_NE(overall.out.find(std::string("  ") + command), std::string::npos) << command;
    const Result help = Run({command, "--help"});
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: orvexa-cli [OPTIONS] ") + command, 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("Exit codes"), std::string::npos) << command;
  }
  EXPECT_TRUE(box_->SentBytes().empty());
}

TEST_F(Usage, OptionsGoAnywhereAndTheOptionWinsOverTheVariable) {
  environmentDriver_ = "nonsense";
  const cli::ParsedCommandLine bad = cli::ParseCommandLine({"list"}, "nonsense");
  EXPECT_NE(bad.error.find("ORVEXA_DRIVER"), std::string::npos) << bad.error;

  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(
      {"read", "--count=5", "--address", "7", "--format=csv", "--virtual", "--", "--interval"}, "");
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.invocation.words, (std::vector<std::string>{"read", "--interval"}));
  EXPECT_EQ(parsed.invocation.Option("count"), "5");
  EXPECT_EQ(parsed.invocation.common.address, 7);
  EXPECT_EQ(parsed.invocation.common.format, cli::OutputFormat::Csv);
  EXPECT_TRUE(parsed.invocation.common.virtualBox);

  const cli::ParsedCommandLine driver =
      cli::ParseCommandLine({"list", "--driver", "d2xx"}, "nonsense");
  EXPECT_TRUE(driver.error.empty()) << driver.error;
  EXPECT_EQ(driver.invocation.common.driver, ftdi::DriverKind::D2xx);
}

}  // namespace
}  // namespace orvexa::testing
