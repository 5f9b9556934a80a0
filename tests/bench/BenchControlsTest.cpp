// Each control of the bench changes the simulated state it names.
#include <QDial>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>

#include <functional>

#include "BenchFixture.h"

namespace orvexa::bench::testing {
namespace {

using sim::MagnetDistance;
using sim::ReplyFault;

// Holds what the table below and the plain tests share. Its members are public because the lambdas
// of the table use them from outside the class.
class BenchControlTest : public BenchFixture {
 public:
  // One row: use works the controls, and holds looks at the simulated state. Both get the fixture
  // as an argument, as the table exists before there is any fixture to capture.
  struct Case {
    const char* name;
    std::function<void(BenchControlTest&)> use;
    std::function<::testing::AssertionResult(BenchControlTest&)> holds;
  };

  // Qt signals a change only when the value differs from the one shown, so setting a control to
  // what it already shows does not reach the chip.
  template <typename Widget, typename Value>
  void Set(const char* name, Value value) {
    Control<Widget>(name)->setValue(value);
  }

  // The magnet comes back as a copy, a snapshot of this moment; Faults gives the box's live state.
  sim::MagnetState Magnet() { return chip_.Magnet(); }
  sim::BoxFaults& Faults() { return box_.Faults(); }
};

::testing::AssertionResult Holds(bool condition, const std::string& what) {
  return condition ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << what;
}

::testing::AssertionResult Near(double actual, double expected, const std::string& what) {
  // A plain difference with no wrap: 359.999 and 0 would count as far apart, so the expected
  // angles in the table keep away from 0°.
  return Holds(std::abs(actual - expected) < 0.01,
               what + " is " + std::to_string(actual) + ", not " + std::to_string(expected));
}

using T = BenchControlTest;

// The dial counts tenths of a degree from its lowest point, so the angle is the dial value / 10 +
// 180, less 360 past a full turn: 0 gives 180°, and 2700 gives 450 - 360 = 90°.
const T::Case kCases[] = {
    {"AngleNumber", [](T& t) { t.Set<QDoubleSpinBox>("magnetAngle", 123.4); },
     [](T& t) { return Near(t.Magnet().angleDegrees, 123.4, "angle"); }},
    // The dial's 0° points up and its angle grows clockwise.
    {"AngleDialAtTheBottom", [](T& t) { t.Set<QDial>("magnetAngleDial", 0); },
     [](T& t) { return Near(t.Magnet().angleDegrees, 180.0, "angle"); }},
    {"AngleDialAtTheRight", [](T& t) { t.Set<QDial>("magnetAngleDial", 2700); },
     [](T& t) { return Near(t.Magnet().angleDegrees, 90.0, "angle"); }},
    {"SpeedClockwise", [](T& t) { t.Set<QDoubleSpinBox>("magnetSpeed", 2.5); },
     [](T& t) { return Near(t.Magnet().speedHz, 2.5, "speed"); }},
    {"SpeedAnticlockwise",
     [](T& t) {
       // The number box takes the speed without a sign; the direction, at index 1, makes it -2.5.
       t.Set<QDoubleSpinBox>("magnetSpeed", 2.5);
       t.Pick("magnetDirection", 1);
     },
     [](T& t) { return Near(t.Magnet().speedHz, -2.5, "speed"); }},
    {"Stop",
     [](T& t) {
       // A speed has to be set first, or the stop would have nothing to change.
       t.Set<QDoubleSpinBox>("magnetSpeed", 40.0);
       t.Click("magnetStop");
     },
     [](T& t) { return Near(t.Magnet().speedHz, 0.0, "speed"); }},
    {"TooClose", [](T& t) { t.Click("magnetDistance1"); },
     [](T& t) { return Holds(t.Magnet().distance == MagnetDistance::TooClose, "not too close"); }},
    {"TooFar", [](T& t) { t.Click("magnetDistance2"); },
     [](T& t) { return Holds(t.Magnet().distance == MagnetDistance::TooFar, "not too far"); }},
    {"AgcGain", [](T& t) { t.Set<QSlider>("magnetGain", 13); },
     [](T& t) { return Holds(t.Magnet().agcGain == 13, "gain not 13"); }},
    {"ChipSupply", [](T& t) { t.Click("busSupply"); },
     [](T& t) { return Holds(t.box_.SupplyOn(), "supply off"); }},
    {"Unplug", [](T& t) { t.Click("boxPlugged"); },
     [](T& t) { return Holds(!t.box_.Plugged(), "still plugged"); }},
    {"RefuseWrites", [](T& t) { t.Click("faultRefuseWrites"); },
     [](T& t) {
       // The two refusals are separate flags, so each row also checks that the other one stays
       // off.
       return Holds(t.Faults().refuseWrites && !t.Faults().refuseEepromWrites, "refusals");
     }},
    {"RefuseEepromWrites", [](T& t) { t.Click("faultRefuseEepromWrites"); },
     [](T& t) {
       return Holds(t.Faults().refuseEepromWrites && !t.Faults().refuseWrites, "refusals");
     }},
    {"SlowReplies", [](T& t) { t.Pick("faultReplies", 1); },
     [](T& t) {
       // A count below 0 means that the fault does not run out, and command 0 that it applies to
       // replies to any command.
       const sim::BoxFaults& f = t.Faults();
       return Holds(
           f.replyFault == ReplyFault::Delay && f.replyFaultCount < 0 && f.replyFaultCommand == 0,
           "not every reply late");
     }},
    {"GarbledRegisterReplies",
     [](T& t) {
       // Picking the kind of fault and picking the command are separate steps; index 4 limits the
       // fault to 'Y' replies.
       t.Pick("faultReplies", 2);
       t.Pick("faultReplyCommand", 4);
     },
     [](T& t) {
       const sim::BoxFaults& f = t.Faults();
       return Holds(f.replyFault == ReplyFault::Garble && f.replyFaultCount < 0 &&
                        f.replyFaultCommand == 'Y',
                    "not every 'Y' reply garbled");
     }},
    // A cleared cell that reads back set is the stuck bit.
    {"StuckEepromBit",
     [](T& t) {
       // Register, bit and value are chosen first, and the checkbox then sets the fault with them.
       // Bit 3 is 1 << 3, or 0x0008.
       t.Set<QSpinBox>("faultStuckRegister", 5);
       t.Set<QSpinBox>("faultStuckBitNumber", 3);
       t.Pick("faultStuckValue", 1);
       t.Click("faultStuckBit");
     },
     [](T& t) {
       // All bits are written as 0, so the 0x0008 read back can come only from the stuck bit.
       t.chip_.WriteRegister(5, 0x0000);
       return Holds(t.chip_.StoredRegister(5) == 0x0008, "EEPROM word 5 bit 3 not stuck at 1");
     }},
};

void PrintTo(const T::Case& c, std::ostream* out) {
  *out << c.name;
}

// Joins the fixture with the parameter, so that *this can be handed to the table's functions while
// the TEST_F tests use the fixture without one.
class BenchControls : public BenchControlTest, public ::testing::WithParamInterface<T::Case> {};

TEST_P(BenchControls, ChangeTheStateTheyName) {
  GetParam().use(*this);
  EXPECT_TRUE(GetParam().holds(*this));
}

// The row names become parts of test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Bench, BenchControls, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(BenchControlTest, ControlsThatAreSetBackUndoTheirState) {
  // Each pair of clicks sets a state and takes it back. The checks then have to find the box as it
  // was before.
  Click("faultRefuseWrites");
  Click("faultRefuseWrites");
  Pick("faultReplies", 1);
  Pick("faultReplies", 0);
  Set<QSpinBox>("faultStuckRegister", 2);
  Click("faultStuckBit");
  Click("faultStuckBit");
  Click("boxPlugged");
  Click("boxPlugged");

  EXPECT_FALSE(Faults().refuseWrites);
  EXPECT_EQ(Faults().replyFault, ReplyFault::None);
  // The release of the bit is checked by a write to the register that was chosen for it, not by
  // the look of the checkbox.
  chip_.WriteRegister(2, 0x0000);
  EXPECT_EQ(chip_.StoredRegister(2), 0x0000);
  EXPECT_TRUE(box_.Plugged());
  // Besides the box's own flag, the driver has to list the box again, and only once.
  std::uint32_t listed = 0;
  driver_.CreateDeviceInfoList(&listed);
  EXPECT_EQ(listed, 1u);
}

TEST_F(BenchControlTest, ATurningMagnetKeepsItsAngleWhenItsSpeedChanges) {
  Set<QDoubleSpinBox>("magnetSpeed", 1.0);
  clock_.AdvanceMs(250);
  // A quarter of a second at 1 turn per second is 90°. The angle has to be fixed before the new
  // speed counts: applying 0.5 to the whole time would give 45°.
  Set<QDoubleSpinBox>("magnetSpeed", 0.5);

  EXPECT_NEAR(Magnet().angleDegrees, 90.0, 0.01);
  EXPECT_NEAR(Magnet().speedHz, 0.5, 1e-9);
}

TEST_F(BenchControlTest, TheAngleShownFollowsTheTurningMagnet) {
  Set<QDoubleSpinBox>("magnetSpeed", 1.0);
  clock_.AdvanceMs(250);
  // Time moves only through the virtual clock, and the controls catch up with the magnet at a
  // refresh.
  bench_.Refresh();

  EXPECT_NEAR(Control<QDoubleSpinBox>("magnetAngle")->value(), 90.0, 0.05);
  // The dial's zero is at the bottom, so 90° shows as 90 + 180 = 270°, or 2700 tenths.
  EXPECT_EQ(Control<QDial>("magnetAngleDial")->value(), 2700);
  // Showing the angle is no change of the magnet.
  EXPECT_NEAR(Magnet().speedHz, 1.0, 1e-9);
}

TEST_F(BenchControlTest, ReloadingShowsTheMagnetAsTheChipHasIt) {
  // The magnet is set directly on the chip, past the controls, which do not have these values yet.
  chip_.SetMagnet(
      {.angleDegrees = 45.0, .speedHz = -3.0, .distance = MagnetDistance::TooFar, .agcGain = 4});
  // Going to another box and back shows the first box's chip afresh.
  Click("boxAdd");
  // Adding the box selected it, so this is a real change of selection and loads the controls
  // again.
  Pick("boxChoice", 0);

  EXPECT_NEAR(Control<QDoubleSpinBox>("magnetAngle")->value(), 45.0, 0.05);
  // The chip's -3.0 is split between two controls: 3.0 in the number box and index 1 for the
  // direction.
  EXPECT_NEAR(Control<QDoubleSpinBox>("magnetSpeed")->value(), 3.0, 1e-9);
  EXPECT_EQ(Control<QComboBox>("magnetDirection")->currentIndex(), 1);
  EXPECT_TRUE(Control<QAbstractButton>("magnetDistance2")->isChecked());
  EXPECT_EQ(Control<QSlider>("magnetGain")->value(), 4);
}

}  // namespace
}  // namespace orvexa::bench::testing
