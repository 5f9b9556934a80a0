// LibFtdiDriver through the real libftdi1 and libusb, on an FT232R that
// umockdev puts on an emulated USB bus, with a virtual interface box behind
// it, all in real time: the link finds and opens the box and runs every
// command of the box's protocol within its windows while the chip holds short
// replies until its latency timer expires; the cable is pulled and put back,
// the device file is closed to the user, a transfer fails mid-reply; and the
// shipped programs run the box through libftdi1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <umockdev.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "FakeFt232r.h"
#include "ProgramRun.h"
#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "ftdi/LibFtdiDriver.h"
#include "link/InterfaceLink.h"
#include "link/ReconnectionAttempts.h"
#include "platform/SteadyClock.h"

namespace orvexa::ftdi {
namespace {

using testing::FakeFt232r;

constexpr char kSerial[] = "OXU00042";
constexpr std::uint8_t kChipAddress = 5;

// Owns the test bed, so it outlives the device and the driver.
struct Testbed {
  Testbed() : bed(umockdev_testbed_new()) {}
  ~Testbed() { g_object_unref(bed); }
  UMockdevTestbed* bed;
};

bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class LibFtdiOverUsb : public ::testing::Test {
 protected:
  explicit LibFtdiOverUsb(std::uint16_t productId = FakeFt232r::kFtdiProductId)
      : folder_(std::filesystem::temp_directory_path() / testing::TestFolderName()),
        device_(testbed_.bed, kSerial, "Orvexa interface", productId),
        link_(state_, driver_, clock_, dialogs_,
              platform::SettingsBesideExecutable(folder_ / "orvexa-interface")) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    device_.WithBox([](sim::VirtualBox& box) {
      sim::VirtualChip& chip = box.AddChip(kChipAddress);
      // Registers 0 and 48 keep the chip's address: power-up loads 48 from 0.
      for (std::size_t reg = 1; reg < sim::VirtualChip::kRegisterCount; ++reg) {
        if (reg != 48) {
          chip.SetRegister(reg, static_cast<std::uint16_t>(0x1100 + reg));
        }
      }
    });
    state_.LinkBaudRate = 250000;
    state_.LinkWordLength = 8;
    state_.LinkStopBits = 2;
    state_.LinkParity = 0;
    state_.LinkTimeout = 2000;
  }
  ~LibFtdiOverUsb() override { std::filesystem::remove_all(folder_); }

  bool Connect() {
    link_.ListDevices(false);
    return link_.ConnectInterface();
  }

  std::uint16_t Stored(std::size_t reg) {
    return device_.WithBox(
        [reg](sim::VirtualBox& box) { return box.ChipAt(kChipAddress)->StoredRegister(reg); });
  }

  std::vector<std::uint8_t> Sent() {
    return device_.WithBox([](sim::VirtualBox& box) { return box.SentBytes(); });
  }

  std::filesystem::path folder_;
  Testbed testbed_;
  FakeFt232r device_;
  LibFtdiDriver driver_;
  platform::SteadyClock clock_;
  testing::RecordingDialogs dialogs_;
  link::SharedState state_;
  link::InterfaceLink link_;
};

TEST_F(LibFtdiOverUsb, ListsTheChipWithItsStrings) {
  ASSERT_TRUE(driver_.Available());
  link_.ListDevices(false);

  ASSERT_EQ(state_.DeviceCount, 1u);
  const FT_Device_Info_Node& node = state_.DeviceInfoList[0];
  EXPECT_STREQ(node.Description, "Orvexa interface");
  EXPECT_STREQ(node.SerialNumber, kSerial);
  EXPECT_EQ(node.DeviceType, 5u);  // FT232R
  EXPECT_EQ(node.ID, 0x04036001u);
  EXPECT_EQ(node.Flags, 0u);
  EXPECT_EQ(node.DeviceHandle, 0u);
}

// A box whose EEPROM gives it a product id of its own.
class OwnProductId : public LibFtdiOverUsb {
 protected:
  OwnProductId() : LibFtdiOverUsb(0x0F3A) {}
};

TEST_F(OwnProductId, IsListedAndOpenedAsWell) {
  link_.ListDevices(false);
  ASSERT_EQ(state_.DeviceCount, 1u);
  EXPECT_EQ(state_.DeviceInfoList[0].ID, 0x04030F3Au);
  EXPECT_STREQ(state_.DeviceInfoList[0].SerialNumber, kSerial);
  EXPECT_TRUE(link_.ConnectInterface());
  EXPECT_TRUE(dialogs_.Texts().empty());
}

TEST_F(LibFtdiOverUsb, ConnectsAndRunsEveryCommandOfTheBox) {
  ASSERT_TRUE(Connect());
  ASSERT_NE(state_.FTHandle, 0u);

  const FakeFt232r::ChipSettings chip = device_.Settings();
  EXPECT_EQ(chip.latencyMs, 16);
  EXPECT_EQ(chip.bitMask, 0);
  EXPECT_EQ(chip.bitMode, 0);
  EXPECT_EQ(chip.lineProperty, 8 | (0 << 8) | (2 << 11));  // 8 data bits, no parity, 2 stop bits
  EXPECT_EQ(chip.baudValue, 12);                           // 3 MHz / 12 = 250000 baud
  EXPECT_EQ(chip.baudIndex, 0);
  EXPECT_EQ(Sent(), (std::vector<std::uint8_t>{'Z', 2, 240, 'Z', 4, 0}));
  EXPECT_FALSE(state_.ChipPowered);

  // The open box is listed as open, with this process's handle.
  link_.ListDevices(false);
  ASSERT_EQ(state_.DeviceCount, 1u);
  EXPECT_EQ(state_.DeviceInfoList[0].Flags & 1u, 1u);
  EXPECT_EQ(state_.DeviceInfoList[0].DeviceHandle, state_.FTHandle);

  link_.PowerOn();
  EXPECT_TRUE(state_.ChipPowered);
  EXPECT_TRUE(device_.WithBox([](sim::VirtualBox& box) { return box.SupplyOn(); }));

  ASSERT_TRUE(link_.ScanBus());
  EXPECT_EQ(state_.FoundAddresses, (std::vector<std::uint8_t>{kChipAddress}));

  // 112 bytes: a full packet at once, the rest when the latency timer expires.
  ASSERT_TRUE(link_.ReadAllRegisters(kChipAddress));
  for (std::size_t reg = 0; reg < sim::VirtualChip::kRegisterCount; ++reg) {
    if (reg < 32 || reg > 35) {  // the outputs change as the magnet turns
      EXPECT_EQ(state_.RegMirror[reg], Stored(reg)) << "register " << reg;
    }
  }

  ASSERT_TRUE(link_.WriteRegister(kChipAddress, 49, 0x2345));
  EXPECT_EQ(Stored(49), 0x2345);
  EXPECT_EQ(link_.ReadRegister(kChipAddress, 49), std::optional<std::uint16_t>(0x2345));
  // A register below 32 is an EEPROM one: the write pauses before its reply.
  ASSERT_TRUE(link_.WriteRegister(kChipAddress, 3, 0x0042));

  EXPECT_TRUE(link_.ReadOutputs(kChipAddress));
  EXPECT_TRUE(link_.SetInterfaceParameters(15, 0));

  link_.PowerOff();
  EXPECT_FALSE(state_.ChipPowered);
  EXPECT_FALSE(device_.WithBox([](sim::VirtualBox& box) { return box.SupplyOn(); }));

  // Stale bytes waiting in the receive queue are purged before a power query,
  // so its answer is the box's "off", not a stale non-zero byte.
  device_.WithBox([](sim::VirtualBox& box) { box.InjectStaleBytes({7, 7, 7}); });
  ASSERT_TRUE(
      Eventually([this] { return link_.PollRxQueue() == FT_OK && state_.RxQueueCount == 3; }));
  const int purgesBefore = device_.Settings().receivePurges;
  EXPECT_FALSE(link_.QueryPower());
  EXPECT_EQ(device_.Settings().receivePurges, purgesBefore + 1);

  EXPECT_TRUE(dialogs_.Texts().empty());
  link_.CloseInterface();
  EXPECT_TRUE(dialogs_.Texts().empty());
}

// Reads wait up to the read time-out; before any was set they take what
// waits and never wait for ever.
TEST_F(LibFtdiOverUsb, AReadWaitsNoLongerThanItsTimeOut) {
  using Steady = std::chrono::steady_clock;
  FT_HANDLE handle = 0;
  link_.ListDevices(false);
  ASSERT_EQ(driver_.OpenEx(kSerial, FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK);
  const std::uint8_t readFromAbsentChip[] = {'Y', 9 * 2 + 1, 48};
  std::uint32_t written = 0;
  std::uint8_t reply[2] = {};
  std::uint32_t read = 99;

  ASSERT_EQ(driver_.Write(handle, readFromAbsentChip, 3, &written), FT_OK);
  Steady::time_point start = Steady::now();
  EXPECT_EQ(driver_.Read(handle, reply, 2, &read), FT_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(1));

  ASSERT_EQ(driver_.SetTimeouts(handle, 100, 100), FT_OK);
  ASSERT_EQ(driver_.Write(handle, readFromAbsentChip, 3, &written), FT_OK);
  start = Steady::now();
  EXPECT_EQ(driver_.Read(handle, reply, 2, &read), FT_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(driver_.Close(handle), FT_OK);
}

// The box answers after its processing delay; its short replies wait in the
// chip for its latency timer, which expires every 16 ms, so they come up to
// 16 ms plus the box's delay after the command, inside the 20 ms windows. The
// commands go out at every moment of the timer's period, as the program's
// do: back to back, each would go out just after a packet and always wait the
// whole period.
//
// The margin is 2 ms of real time, and a shared machine may stop this process
// for longer now and then. A miss is forgiven only when the wait evidently
// overran its window (the process was not running when the reply came); a
// wait that gave up inside its window is a fault, and so are misses beyond
// the odd one: a wait that wakes late on every system timer tick (15.6 ms)
// loses about one reply in five.
class ExchangesInRealTime : public LibFtdiOverUsb,
                            public ::testing::WithParamInterface<std::chrono::microseconds> {};

TEST_P(ExchangesInRealTime, EveryReadoutPowerQueryAndRegisterReadSucceeds) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  constexpr Milliseconds kWindow(20);
  device_.SetBoxDelay(GetParam());
  ASSERT_TRUE(Connect());
  link_.PowerOn();
  ASSERT_TRUE(state_.ChipPowered);
  const std::optional<std::uint16_t> stored = Stored(49);
  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"ReadOutputs", [this] { return link_.ReadOutputs(kChipAddress); }},
      {"QueryPower", [this] { return link_.QueryPower(); }},
      {"ReadRegister", [&] { return link_.ReadRegister(kChipAddress, 49) == stored; }},
  };
  constexpr int kRounds = 100;
  constexpr int kForgivenMisses = 3 * kRounds / 50;  // 2 %
  int misses = 0;
  int exchange = 0;
  for (int round = 0; round < kRounds && misses <= kForgivenMisses; ++round) {
    for (const auto& [name, run] : commands) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * exchange++ % 17));
      const auto start = std::chrono::steady_clock::now();
      if (run()) {
        continue;
      }
      const Milliseconds took = std::chrono::steady_clock::now() - start;
      ++misses;
      EXPECT_GT(took, kWindow) << name << " of round " << round << " gave up after " << took.count()
                               << " ms, inside its window";
    }
  }
  EXPECT_LE(misses, kForgivenMisses) << "replies missed in " << exchange << " exchanges";
  EXPECT_TRUE(dialogs_.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(BoxDelays, ExchangesInRealTime,
                         ::testing::Values(std::chrono::microseconds(500),
                                           std::chrono::microseconds(2000)),
                         [](const auto& row) { return std::to_string(row.param.count()) + "us"; });

TEST_F(LibFtdiOverUsb, APulledCableEndsTheLinkQuietlyAndThePluggedBoxIsOpenedAgain) {
  ASSERT_TRUE(Connect());
  link_.PowerOn();
  ASSERT_TRUE(link_.LinkAlive());
  const std::string node = device_.DeviceNode();

  device_.Unplug();

  // The reader's next transfer fails, and from then on every call does.
  ASSERT_TRUE(Eventually([this] { return !link_.LinkAlive(); }));
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_FALSE(Connect());
  EXPECT_EQ(state_.FTHandle, 0u);

  // Back in the same port under a new device number, without its supply.
  device_.Plug();
  EXPECT_NE(device_.DeviceNode(), node);
  ASSERT_TRUE(Eventually([this] { return Connect(); }));
  EXPECT_FALSE(state_.ChipPowered);
  link_.PowerOn();
  EXPECT_TRUE(state_.ChipPowered);
  EXPECT_TRUE(link_.ReadOutputs(kChipAddress));
  EXPECT_TRUE(dialogs_.Texts().empty());
}

// Without a udev rule the device file is the system's alone: the box is
// listed with the strings the kernel keeps of it, and the attempts to open it
// say once what to do.
TEST_F(LibFtdiOverUsb, ABoxTheUserMayNotOpenIsNamedOnceWithTheRemedy) {
  link::ReconnectionAttempts attempts;
  {
    device_.DenyAccess(true);
    const testing::WithoutAccessOverride asAUser;
    for (int attempt = 0; attempt < 3; ++attempt) {
      EXPECT_FALSE(attempts.Attempt(link_));
    }
    ASSERT_EQ(state_.DeviceCount, 1u);
    EXPECT_STREQ(state_.DeviceInfoList[0].Description, "Orvexa interface");
  }
  EXPECT_EQ(dialogs_.Texts(),
            (std::vector<std::string>{"No access to the Orvexa interface OXU00042: install the "
                                      "udev rule (see README)."}));

  device_.DenyAccess(false);
  EXPECT_TRUE(attempts.Attempt(link_));
  EXPECT_EQ(dialogs_.Texts().size(), 1u);
}

// The transfer that carries the first packet of a 112-byte reply fails: that
// reply is lost, the link is not, and the next one comes whole.
TEST_F(LibFtdiOverUsb, ATransferErrorMidReplyLosesOnlyThatReply) {
  ASSERT_TRUE(Connect());
  link_.PowerOn();
  state_.RegMirror.fill(0xAAAA);
  device_.FailNextReplyTransfer();
  EXPECT_FALSE(link_.ReadAllRegisters(kChipAddress));
  EXPECT_EQ(state_.RegMirror[49], 0xAAAA);
  EXPECT_TRUE(link_.LinkAlive());
  EXPECT_TRUE(link_.ReadAllRegisters(kChipAddress));
  EXPECT_EQ(state_.RegMirror[49], Stored(49));
  EXPECT_TRUE(dialogs_.Texts().empty());
}

#ifdef ORVEXA_PROGRAM
// The shipped programs run the box through libftdi1: orvexa-interface by
// default, the demo when asked to. They start in this process's umockdev
// environment, so they see the emulated bus too.
// In a sanitized build the leak check at the end of a program reads every
// thread's thread-local blocks; one that umockdev's preloaded library holds
// is misread (a block at address 0x1496) and the check crashes, failing a
// program that ran well. The programs here leave those blocks unread; the
// variable does nothing in a build without the sanitizers.
std::string WithoutThreadLocalBlocksRead() {
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string options = given != nullptr ? std::string(given) + ":" : std::string();
  return "ASAN_OPTIONS=" + options + "intercept_tls_get_addr=0";
}

class ProgramsOnLibftdi
    : public LibFtdiOverUsb,
      public ::testing::WithParamInterface<std::pair<const char*, std::vector<std::string>>> {};

TEST_P(ProgramsOnLibftdi, FindTheBoxReadItLiveAndSwitchItOffAtTheEnd) {
  const auto& [program, arguments] = GetParam();
  testing::ProgramRun run(program, "usb");
  run.Start(arguments, {"QT_QPA_PLATFORM=offscreen", WithoutThreadLocalBlocksRead()});
  const auto readouts = [this] {
    const std::vector<std::uint8_t> sent = Sent();
    return std::count(sent.begin(), sent.end(), std::uint8_t{'V'}) >= 5;
  };
  const bool ranLongEnough = run.RunUntil(readouts);
  ASSERT_TRUE(run.Terminate()) << run.OutputText();
  ASSERT_TRUE(ranLongEnough) << run.OutputText();
  ASSERT_TRUE(WIFEXITED(run.Status())) << run.OutputText();
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << run.OutputText();
  const std::vector<std::uint8_t> sent = Sent();
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.end() - 6, sent.end()),
            (std::vector<std::uint8_t>{'Z', 3, 0, 'Z', 4, 0}));
  EXPECT_FALSE(device_.WithBox([](sim::VirtualBox& box) { return box.SupplyOn(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Both, ProgramsOnLibftdi,
    ::testing::Values(std::make_pair(ORVEXA_PROGRAM, std::vector<std::string>{}),
                      std::make_pair(ORVEXA_DEMO_PROGRAM,
                                     std::vector<std::string>{"--driver", "libftdi"})),
    [](const auto& row) { return row.index == 0 ? std::string("Interface") : "Demo"; });
#endif

}  // namespace
}  // namespace orvexa::ftdi
