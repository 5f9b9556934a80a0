#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "LinkFixture.h"
#include "analysis/TimedReadout.h"
#include "sim/VirtualChip.h"

namespace orvexa::analysis::testing {

// A link to a virtual box with one powered chip, on the virtual clock,
// read every 50 ms as the poll cycle does.
class LabFixture : public orvexa::testing::LinkFixture {
 public:
  static constexpr std::uint8_t kAddress = 5;
  static constexpr std::uint32_t kPollMs = 50;

  void SetUp() override {
    box_ = &Connected(kAddress);
    chip_ = box_->ChipAt(kAddress);
    ASSERT_NE(chip_, nullptr);
    state_.ChipAddress = kAddress;
  }

  // Feeds the measurement a readout every 50 ms until it is complete, `more`
  // says stop, or `limit` readouts were taken.
  template <typename Measurement>
  void Run(Measurement& measurement, const std::function<bool()>& more = {}, int limit = 20'000) {
    for (int taken = 0; taken < limit && !measurement.Complete() && (!more || more()); ++taken) {
      const std::uint32_t start = clock_.TickCount();
      measurement.Add(TakeReadout(link_));
      const std::uint32_t spent = clock_.TickCount() - start;
      clock_.AdvanceMs(spent < kPollMs ? kPollMs - spent : 0);
    }
  }

  // The magnet turning from `degrees` at `turnsPerSecond` (negative: the
  // absolute position falls).
  void Turn(double turnsPerSecond, double degrees = 0.0) {
    sim::MagnetState magnet = chip_->Magnet();
    magnet.angleDegrees = degrees;
    magnet.speedHz = turnsPerSecond;
    chip_->SetMagnet(magnet);
  }

  // The magnet turning on from where it is now at another speed.
  void ChangeSpeed(double turnsPerSecond) { Turn(turnsPerSecond, chip_->Magnet().angleDegrees); }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

}  // namespace orvexa::analysis::testing
