// Two hours of continuous refresh in virtual time, 144,000 poll ticks, with
// the interface box unplugged and plugged back every three minutes and the
// chip switched on again by the user each time: the readout keeps up,
// nothing the program keeps grows, and the readout at the end is the chip's.
// The Chart window keeps the last hour of readouts, and its plots' memory
// settles within a quarter of an hour after that, so the heap is watched
// over the last half hour.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <cstddef>
#include <optional>

#include "MainWindowFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVEXA_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEXA_SOAK_UNDER_ASAN 1
#endif
#endif

#if defined(ORVEXA_SOAK_UNDER_ASAN)
// The address sanitizer's runtime answers this; not every compiler ships
// the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvexa::testing {
namespace {

constexpr std::uint32_t kTickMs = 50;
constexpr int kTicks = 144'000;     // two hours
constexpr int kCycleTicks = 3'600;  // three minutes
constexpr int kUnplugAt = 3'000;    // within each cycle
constexpr int kPlugAt = 3'100;      // five seconds later
constexpr int kStillMagnetAt = kTicks - 200;
// Where the heap is first read: an hour and a half in.
constexpr int kHeapWatchFrom = kTicks / 4 * 3;
constexpr std::uint8_t kAddress = 5;
// Live heap the program may gain over the last half hour of the run, both ends
// taken with the wire record cleared. The toolkit's caches (glyphs, text
// layout) fill up over the first few cycles, by how much depends on when the
// window happened to be painted; a leak of a byte a tick or a container that
// grows with each tick would amount to far more over half an hour.
constexpr std::size_t kHeapGrowthLimit = 16 * 1024;
static_assert(kHeapWatchFrom % kCycleTicks == 0, "the first reading falls on a cycle's start");

// Bytes in use on the heap, where the allocator tells.
std::optional<std::size_t> LiveHeapBytes() {
#if defined(ORVEXA_SOAK_UNDER_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return std::nullopt;
#endif
}

class SoakTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    box_ = &driver_.AddBox("ORX001");
    chip_ = &box_->AddChip(kAddress);
    chip_->SetRegister(51, 0x0042);  // resolution 1024, tacho range 1024 Hz
    for (std::size_t k = 0; k < 8; ++k) {
      chip_->SetRegister(k, chip_->StoredRegister(48 + k));
    }
    chip_->SetMagnet({.angleDegrees = 10.0, .speedHz = 5.0, .agcGain = 11});
    screenSaver_.running = false;  // its record of wake-ups would grow
    Start();
  }

  // Tick `index` of the run comes 50 ms after the one before it, however
  // long that one took.
  void TickAt(int index) {
    const std::uint32_t due = start_ + static_cast<std::uint32_t>(index) * kTickMs;
    const auto ahead = static_cast<std::int32_t>(due - clock_.TickCount());
    if (ahead > 0) {
      clock_.AdvanceMs(static_cast<std::uint32_t>(ahead));
    }
    form_->Timer1Timer();
    QCoreApplication::processEvents();
  }

  // What a user does after plugging the box back in: switch the chip on once
  // the window shows it unpowered, then tick continuous refresh again once
  // the chip is served.
  void ActAsTheUser() {
    if (!switchedOn_ && form_->StatusPanelText(1) == "Chip is not powered") {
      form_->BtnONClick();
      switchedOn_ = true;
    }
    if (form_->CbBeriSkoz->isEnabled() && !form_->CbBeriSkoz->isChecked()) {
      form_->CbBeriSkoz->setChecked(true);
    }
  }

  // Each of the last 100 ticks, five seconds, read the outputs.
  int RecentOutputReads() {
    const std::uint32_t since = clock_.TickCount() - 100 * kTickMs;
    return static_cast<int>(std::count_if(
        box_->CommandLog().begin(), box_->CommandLog().end(),
        [since](const sim::WireCommand& command) {
          return command.request[0] == 'V' && static_cast<std::int32_t>(command.tick - since) > 0;
        }));
  }

  // The containers the program and the box keep stay at their size.
  void ExpectNothingGrew() const {
    EXPECT_LE(box_->CommandLog().size(), sim::VirtualBox::kCommandLogLength);
    EXPECT_LE(state_.FoundAddresses.size(), 1u);
    EXPECT_LE(state_.DeviceInfoList.size(), 1u);
    EXPECT_EQ(state_.TxBuffer.size(), link::kLinkBufferSize);
    EXPECT_EQ(state_.RxBuffer.size(), link::kLinkBufferSize);
    EXPECT_EQ(state_.TxCount, 0);
    // Every handle of a lost box was given back: one is open.
    EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx) - driver_.CallCount(sim::FtCall::Close), 1);
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
  std::uint32_t start_ = 0;
  bool switchedOn_ = true;
};

TEST_F(SoakTest, TwoHoursOfRefreshWithTheBoxReplugged) {
  start_ = clock_.TickCount() + kTickMs;
  std::optional<std::size_t> heapAtWatchStart;
  int replugs = 0;

  for (int index = 0; index < kTicks; ++index) {
    const int inCycle = index % kCycleTicks;
    if (inCycle == 0 && index > 0) {
      ExpectNothingGrew();
      box_->ClearRecord();  // the test's own record of the wire
      if (index == kHeapWatchFrom) {
        heapAtWatchStart = LiveHeapBytes();
      }
    }
    if (inCycle == kUnplugAt) {
      ASSERT_EQ(form_->StatusPanelText(1), "Chip is powered") << "tick " << index;
      ASSERT_TRUE(form_->CbBeriSkoz->isChecked()) << "tick " << index;
      ASSERT_EQ(RecentOutputReads(), 100) << "tick " << index;
      ASSERT_NE(form_->LblPosAbs->text(), "...") << "tick " << index;
      // Between two ticks, or in the middle of the next reply.
      if (replugs % 2 == 0) {
        box_->Unplug();
      } else {
        box_->Faults().unplugDuringNextReply = true;
      }
    }
    if (inCycle == kPlugAt) {
      ASSERT_EQ(form_->StatusPanelText(0), "Interface not connected") << "tick " << index;
      box_->Plug();
      switchedOn_ = false;
      ++replugs;
    }
    if (index == kStillMagnetAt) {
      chip_->SetMagnet({.angleDegrees = 77.7, .agcGain = 11});
    }
    TickAt(index);
    ActAsTheUser();
  }

  EXPECT_EQ(replugs, kTicks / kCycleTicks);
  ExpectNothingGrew();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(form_->StatusPanelText(0), "Interface connected");
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  EXPECT_EQ(RecentOutputReads(), 100);

  box_->ClearRecord();
  const std::optional<std::size_t> heapAtEnd = LiveHeapBytes();
  if (heapAtWatchStart && heapAtEnd) {
    const auto grown =
        static_cast<std::ptrdiff_t>(*heapAtEnd) - static_cast<std::ptrdiff_t>(*heapAtWatchStart);
    RecordProperty("HeapGrowthBytes", std::to_string(grown));
    EXPECT_LE(grown, static_cast<std::ptrdiff_t>(kHeapGrowthLimit));
  }

  // The readout shows what the chip's outputs are now.
  ExpectReadoutOf(*chip_);
  EXPECT_EQ(form_->LblPosAbs->text(), "884");  // 77.7 degrees of 4096 steps
}

}  // namespace
}  // namespace orvexa::testing
