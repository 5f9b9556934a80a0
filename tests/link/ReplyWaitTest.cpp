// The reply waits sleep until the driver says the reply is there, so their
// windows hold on a system whose sleeps are coarse: on Windows a sleep ends on
// the next tick of the system timer, every 15.625 ms, and a reply that comes
// between two ticks would be seen only at the second one.
#include "LinkFixture.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

// The virtual clock as the program sees it on Windows: time as it is, sleeps
// that end on the next 15.625 ms tick of the system timer. The driver sleeps
// on the virtual clock itself: it is woken by the device, as the vendor's
// library wakes it through its event, not by the timer.
class TimerTickSleepClock final : public platform::Clock {
 public:
  static constexpr std::int64_t kTimerPeriod = platform::VirtualClock::kFrequency * 15625 / 1000000;

  explicit TimerTickSleepClock(platform::VirtualClock& time) : time_(time) {}

  std::uint32_t TickCount() override { return time_.TickCount(); }
  void Sleep(std::uint32_t milliseconds) override {
    const std::int64_t due =
        time_.Now() + milliseconds * (platform::VirtualClock::kFrequency / 1000);
    const std::int64_t tick = (due + kTimerPeriod - 1) / kTimerPeriod * kTimerPeriod;
    time_.AdvanceTicks(tick - time_.Now());
    ++sleeps;
  }
  std::int64_t HighResCounter() override { return time_.HighResCounter(); }
  std::int64_t HighResFrequency() override { return time_.HighResFrequency(); }

  int sleeps = 0;

 private:
  platform::VirtualClock& time_;
};

class ReplyWaitTest : public LinkFixture {
 protected:
  TimerTickSleepClock coarse_{clock_};
  InterfaceLink coarseLink_{state_, driver_, coarse_, dialogs_,
                            platform::SettingsBesideExecutable(folder_ / "orvexa-interface")};
};

TEST_F(ReplyWaitTest, RepliesAfterTheLatencyTimerAreTakenInTheirWindowDespiteCoarseSleeps) {
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  coarseLink_.ListDevices(false);
  ASSERT_TRUE(coarseLink_.ConnectInterface());
  for (const std::uint32_t latencyMs : {17u, 18u, 19u}) {
    box.SetReplyLatencyMs(latencyMs);
    for (int i = 0; i < 50; ++i) {
      // Start anywhere between two timer ticks.
      clock_.AdvanceTicks(TimerTickSleepClock::kTimerPeriod * i / 50);
      std::uint32_t start = clock_.TickCount();
      EXPECT_TRUE(coarseLink_.QueryPower()) << latencyMs << " ms, exchange " << i;
      EXPECT_EQ(clock_.TickCount() - start, latencyMs);
      start = clock_.TickCount();
      EXPECT_TRUE(coarseLink_.ReadOutputs(5)) << latencyMs << " ms, exchange " << i;
      EXPECT_EQ(clock_.TickCount() - start, latencyMs);
    }
  }
  // None of it slept on the system's timer.
  EXPECT_EQ(coarse_.sleeps, 0);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// A wait wakes when the bytes arrive, not only at the end of its window: a
// register write's acknowledgement after 700 ms ends the wait after 700 ms,
// and a bus scan ends with its end byte.
TEST_F(ReplyWaitTest, LongWindowsEndWhenTheReplyComes) {
  sim::VirtualBox& box = Connected();
  box.SetReplyLatencyMs(700);
  std::uint32_t start = clock_.TickCount();
  EXPECT_TRUE(link_.WriteRegister(5, 50, 0x1234));
  EXPECT_EQ(clock_.TickCount() - start, 700u);

  box.SetReplyLatencyMs(300);
  start = clock_.TickCount();
  EXPECT_TRUE(link_.ScanBus());
  EXPECT_EQ(clock_.TickCount() - start, 300u);
  EXPECT_EQ(state_.FoundAddresses, (std::vector<std::uint8_t>{5}));
}

// The box goes while a reply is awaited: the wait ends when it goes, with the
// failure of a queue poll, and nothing is purged.
TEST_F(ReplyWaitTest, ABoxThatGoesDuringTheWaitEndsItAtOnce) {
  sim::VirtualBox& box = Connected();
  box.SetReplyLatencyMs(1500);
  box.Faults().unplugDuringNextReply = true;
  const int purgesBefore = driver_.CallCount(sim::FtCall::Purge);
  const std::uint32_t start = clock_.TickCount();
  EXPECT_FALSE(link_.WriteRegister(5, 50, 0x1234));
  EXPECT_EQ(clock_.TickCount() - start, 1500u);
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Purge), purgesBefore);
}

}  // namespace
}  // namespace orvexa::link
