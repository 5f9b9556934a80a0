#include <gtest/gtest.h>

#include "platform/SystemServices.h"
#include "platform/VirtualClock.h"

namespace orvexa::platform {
namespace {

class FakePriority final : public ProcessPriority {
 public:
  std::uint32_t GetPriorityClass() override { return current; }
  bool SetPriorityClass(std::uint32_t priorityClass) override {
    requested.push_back(priorityClass);
    current = priorityClass;
    return true;
  }
  std::uint32_t current = kIdlePriorityClass;
  std::vector<std::uint32_t> requested;
};

class SystemServicesTest : public ::testing::Test {
 protected:
  VirtualClock clock_;
  FakePriority priority_;
  SystemServices services_{clock_, priority_};
};

TEST_F(SystemServicesTest, CalibrationMeasuresTheCounterAndRestoresThePriority) {
  clock_.SetCounterReadStep(3);  // each counter read costs 3 counts, a frequency query none
  services_.CalibrateDelay();
  EXPECT_EQ(services_.DelayOverhead(), 6);
  EXPECT_EQ(priority_.requested,
            (std::vector<std::uint32_t>{kRealtimePriorityClass, kIdlePriorityClass}));
  EXPECT_EQ(priority_.current, kIdlePriorityClass);
}

// At 10 MHz, 505 µs are 5050 counts; the wait ends at the first read that is
// at least 5050 - DelayOverhead counts past the read that set the target.
TEST_F(SystemServicesTest, DelayEndsOverheadCountsBeforeItsTarget) {
  clock_.SetCounterReadStep(15);  // an overhead of two counter reads, 30 counts
  services_.CalibrateDelay();
  ASSERT_EQ(services_.DelayOverhead(), 30);
  clock_.SetCounterReadStep(1);
  const std::int64_t before = clock_.Now();
  services_.DelayMicroseconds(505);
  // The target read at `before`, then reads at before+1 ... before+5020.
  EXPECT_EQ(clock_.Now() - before, 5021);

  const std::int64_t zeroStart = clock_.Now();
  services_.DelayMicroseconds(0);
  EXPECT_EQ(clock_.Now() - zeroStart, 2);  // the target read and a single read after it
}

TEST_F(SystemServicesTest, VersionTextIsTheProjectVersion) {
  EXPECT_EQ(SystemServices::GetVersionString(), "1.0.0.1");
}

}  // namespace
}  // namespace orvexa::platform
