// The register view and the wire log show what happens to the chip.
#include <QCheckBox>
#include <QFont>

#include "BenchFixture.h"
#include "bench/BenchNaming.h"
#include "bench/WireLog.h"
#include "bench/WireText.h"

namespace orvexa::bench::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives a virtual chip or sends it wire commands, then checks what the bench's register table and
// wire log display. Chip and bench share one driver and virtual clock from BenchFixture, and what
// happens on the box reaches the widgets when a test calls Refresh() or clicks a control. The
// tests after the fixture need no window: they check the text of one wire command, which commands
// count as routine polling, and how the next serial number is chosen.
class BenchViewsTest : public BenchFixture {
 protected:
  // Same cell arithmetic as RegisterCell: eight registers to a row, so register 50 is row 6,
  // column 2.
  QFont RegisterFont(int reg) {
    return Control<QTableWidget>("registerTable")->item(reg / 8, reg % 8)->font();
  }
};

TEST_F(BenchViewsTest, TheRegisterViewFollowsARegisterChange) {
  EXPECT_EQ(RegisterCell(50), "0000");
  chip_.SetRegister(50, 0xBEEF);
  bench_.Refresh();

  EXPECT_EQ(RegisterCell(50), "BEEF");
  EXPECT_TRUE(RegisterFont(50).bold());
  // The neighbour did not change, so bold marks the changed register and not the whole table.
  EXPECT_FALSE(RegisterFont(49).bold());
}

TEST_F(BenchViewsTest, AWriteOverTheWireShowsInTheRegistersAndInTheLog) {
  box_.SetSupply(true);
  // The second byte is the chip address doubled for a write and one more for a read: 5 gives 0A
  // here and 0B in the read tests.
  SendToBox({'Y', kChipAddress * 2, 51, 0x12, 0x34});
  bench_.Refresh();

  EXPECT_EQ(RegisterCell(51), "1234");
  // An assertion rather than an expectation, because back() on an empty list is undefined.
  ASSERT_FALSE(WireLines().isEmpty());
  EXPECT_EQ(WireLines().back(), QString::fromUtf8("Y 0A 33 12 34 → 01"));
}

TEST_F(BenchViewsTest, TheOutputsShowAsAReadWouldGiveThem) {
  chip_.SetMagnet({.angleDegrees = 90.0, .distance = sim::MagnetDistance::TooFar});
  bench_.Refresh();

  // 90 of 360 degrees is 1024 of 4096 steps, 0x0400; the top bit, 0x8000, is the flag.
  EXPECT_EQ(RegisterCell(33), "8400");  // a quarter turn, flagged
  EXPECT_EQ(RegisterCell(34), "4000");  // too far
}

TEST_F(BenchViewsTest, TheWireLogKeepsTheLastCommandsNewestLast) {
  box_.SetSupply(true);
  // The last index is 202, so 200 commands are kept and three are pushed out. The log then begins
  // at register 3 and ends at 202 % 56 = 34, which is 0x22.
  for (int i = 0; i < WireLog::kKeptCommands + 3; ++i) {
    // The cast is required: i is not a constant, and narrowing it inside the braces would not
    // compile.
    SendToBox({'Y', kChipAddress * 2 + 1, static_cast<std::uint8_t>(i % 56)});
    if (i % 10 == 0) {
      bench_.Refresh();
    }
  }
  // The last refresh in the loop came at index 200, so this one collects commands 201 and 202.
  bench_.Refresh();

  const QStringList lines = WireLines();
  ASSERT_EQ(lines.size(), WireLog::kKeptCommands);
  EXPECT_TRUE(lines.front().startsWith("Y 0B 03 "));
  EXPECT_TRUE(lines.back().startsWith("Y 0B 22 "));  // 202 % 56
}

TEST_F(BenchViewsTest, HiddenPollingNeverPushesTheOtherCommandsOut) {
  box_.SetSupply(true);
  Click("wireHidePolling");
  // Sent before the polling, so it is the oldest command and the first to go if hidden polls took
  // up room in the log.
  SendToBox({'Y', kChipAddress * 2, 50, 0x12, 0x34});
  // Far more polling than the box itself keeps, as the bench's timer sees it.
  for (int i = 0; i < 3 * WireLog::kKeptCommands; ++i) {
    SendToBox({'V', kChipAddress * 2});
    if (i % 5 == 0) {
      bench_.Refresh();
    }
  }
  bench_.Refresh();
  EXPECT_EQ(WireLines(), QStringList({QString::fromUtf8("Y 0A 32 12 34 → 01")}));

  // Shown again, the polling fills the log as it came.
  Click("wireHidePolling");
  const QStringList lines = WireLines();
  ASSERT_EQ(lines.size(), WireLog::kKeptCommands);
  EXPECT_TRUE(lines.back().startsWith("V 0A "));
}

TEST_F(BenchViewsTest, HidingPollingLeavesTheOtherCommands) {
  box_.SetSupply(true);
  SendToBox({'V', kChipAddress * 2 + 1});
  SendToBox({'Y', kChipAddress * 2 + 1, 48});
  SendToBox({'Z', 4, 0});
  SendToBox({'X'});
  // No Refresh() follows the commands, so the text must be up to date after the click alone. Of
  // the four, only the register read is left.
  Click("wireHidePolling");

  EXPECT_EQ(WireLines(), QStringList({QString::fromUtf8("Y 0B 30 → 00 05")}));
}

TEST_F(BenchViewsTest, AHeldLogStaysAsItWas) {
  box_.SetSupply(true);
  SendToBox({'Z', 4, 0});
  bench_.Refresh();
  Click("wireHold");
  // Sent and refreshed while the log is held, so this command must not appear below the first one.
  SendToBox({'Z', 2, 0xF0});
  bench_.Refresh();

  EXPECT_EQ(WireLines(), QStringList({QString::fromUtf8("Z 04 00 → 01")}));
}

struct WireCase {
  const char* name;
  Bytes request;
  Bytes reply;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WireCase.
void PrintTo(const WireCase& c, std::ostream* out) {
  *out << c.name;
}

class WireTextTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireTextTest, ShowsLetterBytesAndReply) {
  const sim::WireCommand command{0, GetParam().request, GetParam().reply};
  EXPECT_EQ(WireCommandText(command), QString::fromUtf8(GetParam().text));
}

// A reply of 56 registers of two bytes each. The single non-zero byte shows that the text begins
// at the front of the reply, keeping six bytes before the ellipsis and the total.
Bytes AllRegisters() {
  Bytes bytes(112, 0x00);
  bytes[1] = 0x05;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WireTextTest,
    ::testing::Values(
        WireCase{"Write", {'Y', 0x0A, 0x33, 0x12, 0x34}, {0x01}, "Y 0A 33 12 34 → 01"},
        WireCase{"Read", {'Y', 0x0B, 0x33}, {0x00, 0xAB}, "Y 0B 33 → 00 AB"},
        WireCase{"Unanswered", {'V', 0x0B}, {}, "V 0B → no reply"},
        WireCase{"Scan", {'X'}, {0x05, 0x80}, "X → 05 80"},
        WireCase{
            "LongReply", {'W', 0x0B}, AllRegisters(), "W 0B → 00 05 00 00 00 00 … (112 bytes)"}),
    [](const auto& row) { return std::string(row.param.name); });

// The letter alone does not decide: 'Z' with 4, 0 is polling, while 'Z' with 3 or 2 is not.
// Register reads with 'Y' and 'W' are not polling either.
TEST(WireTextPolling, OnlyOutputsScanAndSupplyQueryArePolling) {
  const auto polling = [](const Bytes& request) {
    return IsRoutinePoll(sim::WireCommand{0, request, {}});
  };
  EXPECT_TRUE(polling({'V', 0x01}));
  EXPECT_TRUE(polling({'X'}));
  EXPECT_TRUE(polling({'Z', 4, 0}));
  EXPECT_FALSE(polling({'Z', 3, 0xFF}));
  EXPECT_FALSE(polling({'Z', 2, 0xF0}));
  EXPECT_FALSE(polling({'Y', 0x01, 0x30}));
  EXPECT_FALSE(polling({'W', 0x01}));
}

struct SerialCase {
  const char* from;
  std::vector<std::string> taken;
  const char* next;
};

void PrintTo(const SerialCase& c, std::ostream* out) {
  *out << c.from << " -> " << c.next;
}

class NextSerialTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(NextSerialTest, CountsUpPastEveryTakenSerial) {
  EXPECT_EQ(NextSerialNumber(GetParam().from, GetParam().taken), GetParam().next);
}

// Digits at the end are counted up with their zero padding kept (0009 to 0010) and gain a digit
// when they overflow (A99 to A100). A serial without digits gets "-2", then "-3" if that is taken.
INSTANTIATE_TEST_SUITE_P(
    Serials, NextSerialTest,
    ::testing::Values(SerialCase{"OX-DEMO-0001", {"OX-DEMO-0001"}, "OX-DEMO-0002"},
                      SerialCase{"OX-DEMO-0009", {"OX-DEMO-0009"}, "OX-DEMO-0010"},
                      SerialCase{"OX-DEMO-0001", {"OX-DEMO-0001", "OX-DEMO-0002"}, "OX-DEMO-0003"},
                      SerialCase{"A99", {"A99"}, "A100"}, SerialCase{"ORX", {"ORX"}, "ORX-2"},
                      SerialCase{"ORX", {"ORX", "ORX-2"}, "ORX-3"}));

}  // namespace
}  // namespace orvexa::bench::testing
