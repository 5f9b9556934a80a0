// The bench's "Angle error" group sets the error the selected chip adds to
// the magnet's angle.
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <functional>

#include "BenchFixture.h"

namespace orvexa::bench::testing {
namespace {

// Set and Shown work on the controls, while Error reads the simulated chip itself, so a test can
// compare the two sides. Error stays with the fixture's first chip even when the bench shows
// another.
class BenchAngleErrorTest : public BenchFixture {
 protected:
  void Set(const char* name, double value) { Control<QDoubleSpinBox>(name)->setValue(value); }
  double Shown(const char* name) { return Control<QDoubleSpinBox>(name)->value(); }
  const sim::AngleError& Error() const { return chip_.GetAngleError(); }
};

TEST_F(BenchAngleErrorTest, EachControlSetsItsPartOfTheError) {
  // Pairs a control with the one field it should change, read back through part.
  struct Case {
    const char* control;
    double value;
    std::function<double(const sim::AngleError&)> part;
  };
  const Case cases[] = {
      {"angleErrorAmplitude1", 1.5, [](const auto& e) { return e.harmonics[0].amplitudeDegrees; }},
      {"angleErrorPhase1", 90.0, [](const auto& e) { return e.harmonics[0].phaseDegrees; }},
      {"angleErrorAmplitude2", 0.75, [](const auto& e) { return e.harmonics[1].amplitudeDegrees; }},
      {"angleErrorPhase2", 45.5, [](const auto& e) { return e.harmonics[1].phaseDegrees; }},
      {"angleErrorAmplitude3", 0.25, [](const auto& e) { return e.harmonics[2].amplitudeDegrees; }},
      {"angleErrorPhase3", 300.0, [](const auto& e) { return e.harmonics[2].phaseDegrees; }},
      {"angleErrorNoise", 2.5, [](const auto& e) { return e.noiseCounts; }},
      {"angleErrorHysteresis", 4.0, [](const auto& e) { return e.hysteresisCounts; }},
  };
  for (const Case& c : cases) {
    // Nothing is reset between rows. A control that wrote a fresh error holding only its own part
    // would have put the first amplitude back to 0 by the last row.
    Set(c.control, c.value);
    EXPECT_DOUBLE_EQ(c.part(Error()), c.value) << c.control;
  }
  // Every part set stays set as the others are.
  EXPECT_DOUBLE_EQ(Error().harmonics[0].amplitudeDegrees, 1.5);
  EXPECT_DOUBLE_EQ(Error().noiseCounts, 2.5);
}

TEST_F(BenchAngleErrorTest, AnEccentricityShowsInTheAbsolutePosition) {
  chip_.SetMagnet({.angleDegrees = 90.0});
  Set("angleErrorPhase1", 90.0);
  Set("angleErrorAmplitude1", 1.0);
  // The phase equals the magnet's angle, where the first harmonic adds its full 1°. 91 / 360 *
  // 4096 is 1035.4, cut to 1035; without the error it would be 1024.
  EXPECT_EQ(chip_.ReadRegister(33), 1035);  // 91° in counts of 4096
}

TEST_F(BenchAngleErrorTest, ExactSetsEverythingBackToZero) {
  Set("angleErrorAmplitude2", 2.0);
  Set("angleErrorNoise", 3.0);
  Set("angleErrorHysteresis", 1.0);
  Click("angleErrorExact");

  // The chip must be exact again and the controls must show it; either could be reset without the
  // other.
  EXPECT_TRUE(Error().Exact());
  EXPECT_DOUBLE_EQ(Shown("angleErrorAmplitude2"), 0.0);
  EXPECT_DOUBLE_EQ(Shown("angleErrorNoise"), 0.0);
}

// Each chip has its own error; the group shows the selected one's.
TEST_F(BenchAngleErrorTest, TheGroupFollowsTheSelectedChip) {
  Set("angleErrorAmplitude1", 0.5);
  Control<QSpinBox>("busNewAddress")->setValue(9);
  Click("busAddChip");
  EXPECT_DOUBLE_EQ(Shown("angleErrorAmplitude1"), 0.0) << "a new chip is exact";

  // Adding the chip also selected it, so this noise belongs to the chip at address 9.
  Set("angleErrorNoise", 1.25);
  sim::VirtualChip* added = box_.ChipAt(9);
  ASSERT_NE(added, nullptr);
  EXPECT_DOUBLE_EQ(added->GetAngleError().noiseCounts, 1.25);
  // The first chip keeps its own amplitude and takes no noise from the edit made while the other
  // was shown.
  EXPECT_DOUBLE_EQ(Error().noiseCounts, 0.0);
  EXPECT_DOUBLE_EQ(Error().harmonics[0].amplitudeDegrees, 0.5);
}

}  // namespace
}  // namespace orvexa::bench::testing
