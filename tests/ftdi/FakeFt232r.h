#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "SteadyClock.h"
#include "VirtualBox.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace orvexa::testing {

// An FT232R USB-serial chip on the USB bus of a umockdev test bed, with a
// virtual interface box on its serial side. It answers the kernel's USB
// file-system calls that libusb makes: its descriptors and strings, the FTDI
// vendor requests (which it records), and its two bulk endpoints. Bulk OUT
// bytes go to the box; a bulk IN transfer is answered, like the chip does,
// with packets of two status bytes and up to 62 data bytes as soon as the box
// has bytes, or with the two status bytes alone once per latency period.
// umockdev runs the handler on its own thread, so the box is reached through
// WithBox.
class FakeFt232r {
 public:
  // What the chip was told through vendor requests.
  struct ChipSettings {
    int latencyMs = 16;
    int bitMask = -1;
    int bitMode = -1;
    int lineProperty = -1;  // the request's value: data bits, parity << 8, stop bits << 11
    int baudValue = -1;
    int baudIndex = -1;
    int resets = 0;
    int receivePurges = 0;   // chip-to-host buffer emptied
    int transmitPurges = 0;  // host-to-chip buffer emptied
  };

  static constexpr char kDevicePath[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
  static constexpr char kDeviceNode[] = "/dev/bus/usb/001/004";

  FakeFt232r(UMockdevTestbed* testbed, const std::string& serialNumber,
             const std::string& description);
  ~FakeFt232r();
  FakeFt232r(const FakeFt232r&) = delete;
  FakeFt232r& operator=(const FakeFt232r&) = delete;

  template <typename Use>
  auto WithBox(Use&& use) {
    std::lock_guard lock(mutex_);
    return use(box_);
  }
  ChipSettings Settings();

  // Pulls the cable: the device leaves the bus, its transfers in flight end
  // with "no device" and every later call fails so.
  void Unplug();

 private:
  struct PendingIn {
    UMockdevIoctlData* urb = nullptr;
    std::chrono::steady_clock::time_point submitted;
  };

  static int HandleIoctlSignal(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  bool HandleIoctl(UMockdevIoctlClient* client);
  void SubmitUrb(UMockdevIoctlClient* client);
  void ReapUrb(UMockdevIoctlClient* client);
  void DiscardUrb(UMockdevIoctlClient* client);
  // The reply of a control transfer; false for a request the chip stalls.
  bool AnswerControl(const std::uint8_t* setup, std::vector<std::uint8_t>& reply);
  // Moves bulk IN transfers that can end now to the reapable ones.
  void CompleteBulkIns();
  void FillBulkIn(UMockdevIoctlData* urb);

  UMockdevTestbed* testbed_;
  UMockdevIoctlBase* handler_ = nullptr;
  std::string serialNumber_;
  std::string description_;

  std::mutex mutex_;
  SteadyClock clock_;
  sim::VirtualBox box_;
  ChipSettings settings_;
  bool unplugged_ = false;
  std::deque<UMockdevIoctlData*> reapable_;
  std::deque<PendingIn> pendingIns_;
};

}  // namespace orvexa::testing
