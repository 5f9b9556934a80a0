// What every command does with its stdout: JSON one object a line, and a
// write that fails is never a success.
#include <gtest/gtest.h>

#include <cerrno>

#include "CliFixture.h"
#include "JsonReader.h"

namespace orvexa::testing {
namespace {

class Output : public CliFixture {
 protected:
  void SetUp() override {
    WriteConfiguration(File("demo.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
    WriteConfiguration(File("ccw.orx"), {0x0100, 0x1000, 0, 0x8050, 0, 0, 0, 0});
  }

  // A run of each command that prints data; the changing ones find the
  // supply on and change something (the chip is as the demo's until
  // verify and program are through).
  std::vector<std::vector<std::string>> EveryCommand() {
    return {
        {"list"},
        {"info"},
        {"probe", "--seconds", "1"},
        {"power", "status"},
        {"power", "on"},
        {"read", "--count", "2"},
        {"config", "show"},
        {"config", "save", File("saved-" + std::to_string(++saves_) + ".orx").string()},
        {"verify", File("demo.orx").string()},
        {"program", File("demo.orx").string()},
        {"config", "load", File("ccw.orx").string()},
        {"set", "SIGN", "CW"},
        {"address", "0"},
        {"zero", "here"},
        {"--virtual", "--magnet-speed", "0", "lab", "noise", "--count", "4"},
        {"--version"},
    };
  }

  static std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) {
      shown += argument + " ";
    }
    return shown;
  }

  int saves_ = 0;
};

TEST_F(Output, EveryCommandPrintsJsonAsOneObjectALine) {
  for (const std::vector<std::string>& command : EveryCommand()) {
    box_->SetSupply(true);
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.end(), {"--format", "json"});
    const Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << Shown(command) << result.err;
    EXPECT_FALSE(result.out.empty()) << Shown(command);
    for (const std::string& line : Lines(result.out)) {
      const std::optional<JsonValue> value = ReadJson(line);
      EXPECT_TRUE(value && value->type == JsonValue::Type::Object) << Shown(command) << line;
    }
  }
}

TEST_F(Output, OutputThatCannotBeWrittenIsAnError) {
  FailOutputAfter(0, ENOSPC);
  for (const std::vector<std::string>& command : EveryCommand()) {
    box_->SetSupply(true);
    const Result result = Run(command);
    EXPECT_EQ(result.exitCode, 1) << Shown(command) << result.err;
    EXPECT_NE(result.err.find("orvexa-cli: the output could not be written: No space left on "
                              "device"),
              std::string::npos)
        << Shown(command) << result.err;
  }
  // What program would do cannot be told, so it is not done.
  box_->ClearRecord();
  EXPECT_EQ(Run({"program", File("demo.orx").string()}).exitCode, 1);
  EXPECT_EQ(RegisterWrites(), 0);
}

// The reader of a pipe has gone (`orvexa-cli list | head -1`): the run was
// asked to end, which is no success either.
TEST_F(Output, AReaderThatHasGoneEndsTheRunAsAnInterruption) {
  FailOutputAfter(0, EPIPE);
  for (const std::vector<std::string>& command : EveryCommand()) {
    box_->SetSupply(true);
    const Result result = Run(command);
    EXPECT_EQ(result.exitCode, 130) << Shown(command) << result.err;
    EXPECT_NE(result.err.find("orvexa-cli: interrupted (the output's reader has gone)"),
              std::string::npos)
        << Shown(command) << result.err;
  }
}

// A script that wants the data alone gets it, and stderr holds errors only.
TEST_F(Output, QuietLeavesTheDataAndTheErrors) {
  for (const std::vector<std::string>& command : EveryCommand()) {
    box_->SetSupply(true);
    std::vector<std::string> arguments = command;
    arguments.push_back("--quiet");
    const Result result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << Shown(command) << result.err;
    EXPECT_FALSE(result.out.empty()) << Shown(command);
    EXPECT_TRUE(result.err.empty()) << Shown(command) << result.err;
  }
  box_->SetSupply(false);
  const Result refused = Run({"--quiet", "set", "SIGN", "CCW"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("the chip supply is off"), std::string::npos) << "errors stay";
}

}  // namespace
}  // namespace orvexa::testing
