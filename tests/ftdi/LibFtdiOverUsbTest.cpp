// LibFtdiDriver through the real libftdi1 and libusb, on an FT232R that
// umockdev puts on an emulated USB bus, with a virtual interface box behind
// it: the link finds and opens the box and runs every command of the box's
// protocol, then the cable is pulled.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "FakeFt232r.h"
#include "InterfaceLink.h"
#include "LibFtdiDriver.h"
#include "RecordingDialogs.h"
#include "StretchedClock.h"

namespace orvexa {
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
  LibFtdiOverUsb()
      : folder_(std::filesystem::temp_directory_path() /
                ("orvexa-usb-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        device_(testbed_.bed, kSerial, "Orvexa interface"),
        link_(state_, driver_, clock_, dialogs_,
              SettingsBesideExecutable(folder_ / "orvexa-interface")) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    device_.WithBox([](sim::VirtualBox& box) {
      sim::VirtualChip& chip = box.AddChip(kChipAddress);
      // Registers 0 and 48 keep the chip's address: power-up loads 48 from 0.
      for (int reg = 1; reg < sim::VirtualChip::kRegisterCount; ++reg) {
        if (reg != 48) {
          chip.SetRegister(reg, static_cast<std::uint16_t>(0x1100 + reg));
        }
      }
    });
    state_.LinkBaudRate = 250000;
    state_.LinkWordLength = 8;
    state_.LinkStopBits = 2;
    state_.LinkParity = 0;
  }
  ~LibFtdiOverUsb() override { std::filesystem::remove_all(folder_); }

  bool Connect() {
    link_.ListDevices(false);
    return link_.ConnectInterface();
  }

  std::vector<std::uint8_t> Sent() {
    return device_.WithBox([](sim::VirtualBox& box) { return box.SentBytes(); });
  }

  std::filesystem::path folder_;
  Testbed testbed_;
  FakeFt232r device_;
  LibFtdiDriver driver_;
  testing::StretchedClock clock_;
  testing::RecordingDialogs dialogs_;
  SharedState state_;
  InterfaceLink link_;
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
  EXPECT_EQ(Sent(), (std::vector<std::uint8_t>{90, 2, 240, 90, 4, 0}));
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

  ASSERT_TRUE(link_.ReadAllRegisters(kChipAddress));
  for (int reg = 0; reg < sim::VirtualChip::kRegisterCount; ++reg) {
    if (reg < 32 || reg > 35) {  // the outputs change as the magnet turns
      const std::uint16_t stored = device_.WithBox(
          [reg](sim::VirtualBox& box) { return box.ChipAt(kChipAddress)->StoredRegister(reg); });
      EXPECT_EQ(state_.RegMirror[static_cast<std::size_t>(reg)], stored) << "register " << reg;
    }
  }

  ASSERT_TRUE(link_.WriteRegister(kChipAddress, 49, 0x2345));
  EXPECT_EQ(device_.WithBox(
                [](sim::VirtualBox& box) { return box.ChipAt(kChipAddress)->StoredRegister(49); }),
            0x2345);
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

TEST_F(LibFtdiOverUsb, AReadWithoutReplyReturnsShortAfterTheReadTimeOut) {
  ASSERT_TRUE(Connect());
  ASSERT_EQ(driver_.SetTimeouts(state_.FTHandle, 100, 100), FT_OK);
  const std::uint8_t readFromAbsentChip[] = {89, 9 * 2 + 1, 48};
  std::uint32_t written = 0;
  ASSERT_EQ(driver_.Write(state_.FTHandle, readFromAbsentChip, 3, &written), FT_OK);
  ASSERT_EQ(written, 3u);

  std::uint8_t reply[2] = {};
  std::uint32_t read = 99;
  EXPECT_EQ(driver_.Read(state_.FTHandle, reply, 2, &read), FT_OK);
  EXPECT_EQ(read, 0u);
}

TEST_F(LibFtdiOverUsb, APulledCableEndsTheLinkQuietly) {
  ASSERT_TRUE(Connect());
  link_.PowerOn();
  ASSERT_TRUE(link_.LinkAlive());

  device_.Unplug();

  // The reader's next transfer fails, and from then on every call does.
  ASSERT_TRUE(Eventually([this] { return !link_.LinkAlive(); }));
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_FALSE(Connect());
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_TRUE(dialogs_.Texts().empty());
}

}  // namespace
}  // namespace orvexa
