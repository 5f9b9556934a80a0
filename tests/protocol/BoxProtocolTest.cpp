// The byte format against bytes written out by hand: a request built here
// must be what the box expects, and only such requests are taken apart.
#include "protocol/BoxProtocol.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvexa::protocol {
namespace {

// One command in both directions: encoded is what the request builder returned, wire the bytes
// written out by hand, and decoded what taking wire apart must yield. Fields of decoded that a
// case leaves out keep the defaults of Request, so decoding must leave them there too.
struct EncodeCase {
  const char* name;
  Bytes encoded;
  Bytes wire;
  Request decoded;
};

class RequestTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(RequestTest, BuildsTheBoxsBytesAndTakesThemApart) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(c.encoded, c.wire);
  // Decodes the handwritten bytes and not the built ones, so a mistake shared by builder and
  // decoder cannot cancel itself out.
  const std::optional<Request> decoded = DecodeRequest(c.wire);
  // Stops here on a refusal, because the lines below dereference the optional.
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->command, c.decoded.command);
  EXPECT_EQ(decoded->address, c.decoded.address);
  EXPECT_EQ(decoded->reg, c.decoded.reg);
  EXPECT_EQ(decoded->value, c.decoded.value);
  EXPECT_EQ(decoded->argument, c.decoded.argument);
}

// An address byte is the address times two, plus one for a register read: 5 gives 0x0A, and 127
// gives 0xFE to write and 0xFF to read. ReadOutputs takes the even form although it reads.
// Register values go high byte first, 0x1234 as 0x12, 0x34.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, RequestTest,
    ::testing::Values(
        EncodeCase{"ReadOutputs",
                   ReadOutputsRequest(5),
                   {'V', 0x0A},
                   {.command = Command::ReadOutputs, .address = 5}},
        EncodeCase{"ReadAll", ReadAllRequest(0), {'W', 0x00}, {.command = Command::ReadAll}},
        EncodeCase{"ScanBus", ScanBusRequest(), {'X'}, {.command = Command::ScanBus}},
        EncodeCase{"WriteRegister",
                   WriteRegisterRequest(127, 49, 0x1234),
                   {'Y', 0xFE, 49, 0x12, 0x34},
                   {.command = Command::WriteRegister, .address = 127, .reg = 49, .value = 0x1234}},
        EncodeCase{"ReadRegister",
                   ReadRegisterRequest(127, 48),
                   {'Y', 0xFF, 48},
                   {.command = Command::ReadRegister, .address = 127, .reg = 48}},
        EncodeCase{"SupplyOn",
                   SwitchSupplyRequest(true),
                   {'Z', 3, 0xFF},
                   {.command = Command::SwitchSupply, .argument = 0xFF}},
        EncodeCase{"SupplyOff",
                   SwitchSupplyRequest(false),
                   {'Z', 3, 0x00},
                   {.command = Command::SwitchSupply}},
        EncodeCase{
            "QuerySupply", QuerySupplyRequest(), {'Z', 4, 0}, {.command = Command::QuerySupply}},
        EncodeCase{"SetParameters",
                   SetParametersRequest(0xF0),
                   {'Z', 2, 0xF0},
                   {.command = Command::SetParameters, .argument = 0xF0}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DecodeRequestTest, RefusesWhatIsNoRequestOfTheBox) {
  const Bytes notRequests[] = {
      {},
      {'A'},
      {'V'},
      {'V', 0x0B},            // a read address where the box takes a write address
      {'W', 0x00, 0x00},      // too long
      {'X', 0x00},            // too long
      {'Y', 0x0A, 50},        // a read with a write address
      {'Y', 0x0B, 50, 0, 1},  // a write with a read address
      {'Y', 0x0A, 50, 0},     // a write cut short
      {'Z', 3, 0x01},         // the supply switched with neither 0 nor 255
      {'Z', 9, 0},            // no such sub-command
      {'Z', 4},               // cut short
  };
  for (const Bytes& bytes : notRequests) {
    EXPECT_FALSE(DecodeRequest(bytes).has_value()) << ::testing::PrintToString(bytes);
  }
}

// The first parameter takes the high four bits: 1 and 2 give 1 x 16 + 2 = 0x12. 15 is the largest
// that fits; 16 in either place gives no byte instead of spilling over.
TEST(ParametersTest, PacksTwoFourBitParametersAndRefusesWider) {
  EXPECT_EQ(ParametersByte(0x1, 0x2), 0x12);
  EXPECT_EQ(ParametersByte(15, 15), 0xFF);
  EXPECT_EQ(ParametersByte(16, 0), std::nullopt);
  EXPECT_EQ(ParametersByte(0, 16), std::nullopt);
}

// The index counts words, not bytes: word 1 is built from bytes 2 and 3, 0xAB and 0xCD.
TEST(ReplyTest, WordsAreHighByteFirst) {
  const Bytes reply = {0x12, 0x34, 0xAB, 0xCD};
  EXPECT_EQ(ReplyWord(reply, 0), 0x1234);
  EXPECT_EQ(ReplyWord(reply, 1), 0xABCD);
}

// No value and 0 are different answers here. SwitchSupply has a length of 0 and a window of 0,
// while ScanBus has no length and ReadRegister no window, so a caller must test for a value before
// using it.
TEST(ReplyTest, LengthsAndWindowsOfEachCommand) {
  struct Row {
    Command command;
    std::optional<std::uint32_t> bytes;
    std::optional<std::uint32_t> windowMs;
  };
  const Row rows[] = {
      {Command::ReadOutputs, 8, 20},
      {Command::ReadAll, 112, 4000},
      {Command::ScanBus, std::nullopt, 1000},
      {Command::WriteRegister, 1, 2000},
      {Command::ReadRegister, 2, std::nullopt},
      {Command::SetParameters, 1, 20},
      {Command::SwitchSupply, 0, 0},
      {Command::QuerySupply, 1, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.command));
    EXPECT_EQ(ReplyBytes(row.command), row.bytes);
    EXPECT_EQ(ReplyWindowMs(row.command), row.windowMs);
  }
}

}  // namespace
}  // namespace orvexa::protocol
