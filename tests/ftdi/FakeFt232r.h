#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SteadyClock.h"
#include "sim/VirtualBox.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace orvexa::testing {

// An FT232R USB-serial chip on the USB bus of a umockdev test bed, with a
// virtual interface box on its serial side. It answers the kernel's USB
// file-system calls that libusb makes: its descriptors and strings (which the
// kernel's sysfs shows too), the FTDI vendor requests (which it records), and
// its two bulk endpoints, in real time:
// - bytes sent to the box reach it at the line's speed; the box answers after
//   its processing delay, and its reply comes back at the line's speed;
// - like the chip, it sends what it received in packets of two status bytes
//   and up to 62 data bytes: a full packet as soon as 62 bytes wait, anything
//   less (or the status bytes alone) only when its latency timer expires, 16
//   ms after the packet before;
// - the cable can be pulled and put back (the device then comes back under a
//   new device number), its device file can be made one the user may not
//   open, and the transfer that carries the next reply can fail after its
//   first packet.
// umockdev runs the handler on its own thread, so the box is reached through
// WithBox. A call for a transfer that has nothing to reap yet waits up to a
// millisecond for it, as the kernel's poll would, so that libusb does not spin.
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

  using Steady = std::chrono::steady_clock;

  static constexpr char kDevicePath[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";

  static constexpr std::uint16_t kFtdiProductId = 0x6001;

  // `productId` is the vendor's usual one, or one a box carries in its EEPROM.
  FakeFt232r(UMockdevTestbed* testbed, const std::string& serialNumber,
             const std::string& description, std::uint16_t productId = kFtdiProductId);
  ~FakeFt232r();
  FakeFt232r(const FakeFt232r&) = delete;
  FakeFt232r& operator=(const FakeFt232r&) = delete;

  template <typename Use>
  auto WithBox(Use&& use) {
    std::lock_guard lock(mutex_);
    changed_.notify_all();  // bytes may be waiting now
    return use(box_);
  }
  ChipSettings Settings();
  // The device file as the test bed has it, e.g. /dev/bus/usb/001/004.
  std::string DeviceNode();

  // How long the box takes from the end of a command to its reply.
  void SetBoxDelay(std::chrono::microseconds delay);

  // Pulls the cable: the device leaves the bus, its transfers in flight end
  // with "no device" and every later call on it fails so.
  void Unplug();
  // Puts it back: the same device in the same port, with the next device
  // number; the box has been without power meanwhile.
  void Plug();
  // Its device file becomes one only its owner may open, as without a udev
  // rule (the test bed's owner must not be allowed to pass, see
  // WithoutAccessOverride).
  void DenyAccess(bool denied);
  // The next bulk transfer that carries bytes of the box fails after its
  // first packet, as on a disturbed bus; the rest of the reply comes after.
  void FailNextReplyTransfer();

 private:
  struct PendingIn {
    UMockdevIoctlClient* client = nullptr;
    UMockdevIoctlData* urb = nullptr;
    Steady::time_point submitted;
    std::size_t filled = 0;
  };
  struct Reapable {
    UMockdevIoctlClient* client = nullptr;
    UMockdevIoctlData* urb = nullptr;
  };
  struct Arriving {
    Steady::time_point at;
    std::uint8_t byte = 0;
  };

  static int HandleIoctlSignal(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
  static void ClientVanishedSignal(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                                   void* self);
  bool HandleIoctl(UMockdevIoctlClient* client);
  // Whether the client opened the device as it is on the bus now.
  bool Present(UMockdevIoctlClient* client) const;
  void AddToBus();
  void SubmitUrb(UMockdevIoctlClient* client);
  void ReapUrb(UMockdevIoctlClient* client, std::unique_lock<std::mutex>& lock);
  void DiscardUrb(UMockdevIoctlClient* client);
  // The reply of a control transfer; false for a request the chip stalls.
  bool AnswerControl(const std::uint8_t* setup, std::vector<std::uint8_t>& reply);
  // Puts what the box sent on the line to the chip, and moves the bulk IN
  // transfers that end by now to the reapable ones.
  void Advance();
  void TakeFromBox(Steady::time_point earliest);
  // When the chip sends its next packet to `pending`: a full one once 62
  // bytes have arrived, else when its latency timer expires; never before
  // the transfer was asked for.
  Steady::time_point NextPacket(const PendingIn& pending) const;
  // Adds the packets due by `now` to a bulk IN transfer; true when it ended.
  bool FillBulkIn(PendingIn& pending, Steady::time_point now);
  // When the next packet is due, if a transfer waits for one.
  Steady::time_point NextEvent() const;

  UMockdevTestbed* testbed_;
  UMockdevIoctlBase* handler_ = nullptr;
  std::string serialNumber_;
  std::string description_;
  std::uint16_t productId_;
  int deviceNumber_ = 4;

  std::mutex mutex_;
  std::condition_variable changed_;
  platform::SteadyClock clock_;
  sim::VirtualBox box_;
  ChipSettings settings_;
  bool unplugged_ = false;
  bool failNextReply_ = false;
  std::chrono::microseconds boxDelay_{500};
  Steady::time_point lineFreeAt_;  // the box's line back is busy until then
  // What the box sent, each byte with the moment it is in the chip.
  std::deque<Arriving> received_;
  // When the chip sent its last packet: its latency timer runs from there.
  // Packets are timed as the chip would send them, not as late as the
  // emulation may get round to them, so no lag adds up.
  Steady::time_point lastPacket_;
  std::deque<Reapable> reapable_;
  std::deque<PendingIn> pendingIns_;
};

// Makes the calling thread subject to file permissions while it lives, even
// when it runs as root, so that a device file it may not open stays closed to
// it. (Capabilities belong to a thread.)
class WithoutAccessOverride {
 public:
  WithoutAccessOverride();
  ~WithoutAccessOverride();
  WithoutAccessOverride(const WithoutAccessOverride&) = delete;
  WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

 private:
  std::uint32_t effective_[2] = {};
};

}  // namespace orvexa::testing
