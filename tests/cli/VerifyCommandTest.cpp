// verify: the read-only half of program, with its own exit code for a chip
// that differs from the file.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "JsonReader.h"

namespace orvexa::testing {
namespace {

class VerifyCommand : public CliFixture {
 protected:
  // The demo chip's configuration, in its registers and its EEPROM.
  void SetUp() override {
    WriteConfiguration(File("demo.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  }
};

TEST_F(VerifyCommand, ComparesWithoutWritingAndTellsADifferenceByItsOwnExitCode) {
  const Result equal = Run({"verify", File("demo.orx").string()});
  EXPECT_EQ(equal.exitCode, 0) << equal.err;
  EXPECT_EQ(equal.out, "equal: registers 48 to 55 and EEPROM 0 to 7 equal the file\n");
  EXPECT_FALSE(box_->SupplyOn()) << "switched on to read, and off again as found";

  // Changed in the registers and not stored: the register differs, the
  // EEPROM does not.
  box_->SetSupply(true);
  chip_->SetRegister(49, 0x1000);
  box_->ClearRecord();
  const Result differs = Run({"verify", File("demo.orx").string()});
  EXPECT_EQ(differs.exitCode, 5);
  EXPECT_EQ(differs.out, "differs: register 49: expected 0x0000, read 0x1000, bit 12\n");
  EXPECT_NE(differs.err.find("1 register differs from the file (1 bit)"), std::string::npos)
      << differs.err;
  EXPECT_EQ(RegisterWrites(), 0) << "verify writes nothing";
  EXPECT_TRUE(box_->SupplyOn());

  const Result csv = Run({"verify", File("demo.orx").string(), "--format", "csv"});
  EXPECT_EQ(Lines(csv.out), (std::vector<std::string>{"register,expected,read,bits",
                                                      "register 49,0x0000,0x1000,12"}));
  const Result json = Run({"verify", File("demo.orx").string(), "--format", "json"});
  const std::optional<JsonValue> value = ReadJson(json.out);
  ASSERT_TRUE(value) << json.out;
  EXPECT_EQ((*value)["result"].text, "differs");
  EXPECT_EQ((*value)["differences"].items.at(0)["bits"].items.at(0).number, 12.0);
}

TEST_F(VerifyCommand, AChipThatCannotBeReadIsAFailureNotADifference) {
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'W';
  const Result result = Run({"verify", File("demo.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("could not be read"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
}

}  // namespace
}  // namespace orvexa::testing
