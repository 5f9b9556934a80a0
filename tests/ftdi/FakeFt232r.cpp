/*
 * Plays an FT232R on umockdev's mock USB bus, with a simulated interface box behind it, by
 * answering the usbfs ioctls that a client such as libusb issues. Control requests and writes
 * finish as they are submitted and queue up for reaping, while reads wait until they can be
 * filled. What the box sends is stamped with the time it would come off the serial line, and
 * packets are cut from it by the chip's own rules. Time moves on only when a client reaps, which
 * also hands finished URBs back. One mutex guards the queues, the settings and the plug state
 * against calls from tests. The guard class at the end lets denied file access take effect for a
 * privileged thread.
 */
#include "FakeFt232r.h"

// clang-format off
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
// clang-format on
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace orvexa::testing {

namespace {

constexpr std::uint8_t kStatusBytes[2] = {0x01, 0x60};  // modem status of an idle chip
constexpr std::size_t kPacketSize = 64;
// 64 less the 2 status bytes that start each packet: 62 bytes of data at most.
constexpr std::size_t kPacketData = kPacketSize - sizeof kStatusBytes;
// The top bit marks the direction to the host. SubmitUrb takes a bulk URB for any other endpoint
// as a write.
constexpr std::uint8_t kBulkInEndpoint = 0x81;
// One byte on the line at the link's 250000 baud: a start bit, eight data
// bits and two stop bits.
constexpr std::chrono::microseconds kByteTime{44};
// The longest a reap waits for a transfer to end, so that requests of other
// threads queued behind it wait no longer.
constexpr std::chrono::milliseconds kLongestReapWait{1};

// Device, configuration, interface and the two bulk endpoints of an FT232R:
// vendor 0403, product 6001 (bytes 10 and 11), release 6.00, strings 1 to 3,
// full speed.
constexpr std::size_t kProductIdAt = 10;
// AddToBus works on a copy and puts the product ID of this fake into it, so one table serves other
// product IDs too.
constexpr std::uint8_t kDescriptors[] = {
    0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x03,
    0x04, 0x01, 0x60, 0x00, 0x06, 0x01, 0x02, 0x03, 0x01,  // device
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xA0, 0x2D,  // configuration 1
    0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x02,  // interface 0, vendor class
    0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00,              // bulk IN 1, 64 bytes
    0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00,              // bulk OUT 2, 64 bytes
};

// Two digits a byte and nothing between them: 0x12, 0x01 becomes "1201".
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

// The first byte is the length of the whole descriptor, two bytes of header and two a character,
// so "FTDI" gives 10. It must fit in one byte, which limits the text to 126 characters, and the
// zero high bytes limit it to Latin-1.
std::vector<std::uint8_t> StringDescriptor(const std::string& text) {
  std::vector<std::uint8_t> descriptor{static_cast<std::uint8_t>(2 + 2 * text.size()), 0x03};
  for (const char c : text) {
    descriptor.push_back(static_cast<std::uint8_t>(c));
    descriptor.push_back(0);  // UTF-16LE
  }
  return descriptor;
}

// The result points into data's own memory, so it holds only as long as a reference to data does.
usbdevfs_urb* Urb(UMockdevIoctlData* data) {
  return reinterpret_cast<usbdevfs_urb*>(data->data);
}

}  // namespace

FakeFt232r::FakeFt232r(UMockdevTestbed* testbed, const std::string& serialNumber,
                       const std::string& description, std::uint16_t productId)
    : testbed_(testbed),
      serialNumber_(serialNumber),
      description_(description),
      productId_(productId),
      box_(clock_, serialNumber, description),
      lastPacket_(Steady::now()) {
  // The delay of the box is its own, in microseconds.
  box_.SetReplyLatencyMs(0);
  handler_ = umockdev_ioctl_base_new();
  // Both signals carry this pointer, which is why the destructor disconnects them before the
  // members go.
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&FakeFt232r::HandleIoctlSignal), this);
  g_signal_connect(handler_, "client-vanished", G_CALLBACK(&FakeFt232r::ClientVanishedSignal),
                   this);
  // Last, because a client may send ioctls from the moment the device appears, and the handler
  // needs everything above.
  AddToBus();
}

FakeFt232r::~FakeFt232r() {
  bool attached = false;
  {
    // Held just to read the flag, not across the detach, since the signal handlers take the same
    // mutex. After Unplug the node is detached already.
    std::lock_guard lock(mutex_);
    attached = !unplugged_;
  }
  if (attached) {
    umockdev_testbed_detach_ioctl(testbed_, DeviceNode().c_str(), nullptr);
  }
  g_signal_handlers_disconnect_by_data(handler_, this);
  g_object_unref(handler_);
  std::lock_guard lock(mutex_);
  // Each entry in the two queues owns one reference to its URB; those that no client reaped are
  // released here.
  for (const Reapable& done : reapable_) {
    umockdev_ioctl_data_unref(done.urb);
  }
  for (const PendingIn& pending : pendingIns_) {
    umockdev_ioctl_data_unref(pending.urb);
  }
}

// Pads the number to three digits, so device 7 is /dev/bus/usb/001/007. It takes no lock itself,
// which lets Unplug call it with the mutex held.
std::string FakeFt232r::DeviceNode() {
  char node[32];
  std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", deviceNumber_);
  return node;
}

void FakeFt232r::AddToBus() {
  const std::string node = DeviceNode();
  // The handler first, so the device answers from the moment it appears.
  if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler_, nullptr)) {
    throw std::runtime_error("umockdev refused the ioctl handler");
  }
  const std::string number = std::to_string(deviceNumber_);
  std::uint8_t descriptors[sizeof kDescriptors];
  std::copy_n(kDescriptors, sizeof kDescriptors, descriptors);
  // Low byte first, as USB descriptors store it: 0x6001 becomes 01 60.
  descriptors[kProductIdAt] = static_cast<std::uint8_t>(productId_ & 0xFF);
  descriptors[kProductIdAt + 1] = static_cast<std::uint8_t>(productId_ >> 8);
  // The last three characters of the node are the padded number. DEVNUM and the node name use it,
  // while the devnum attribute takes the plain one: 007 against 7.
  const std::string padded = node.substr(node.size() - 3);
  // sysfs values end in a newline, as the kernel's do.
  const std::string device = std::string("P: ") + (kDevicePath + 4) + "\n" + "N: bus/usb/001/" +
                             padded + "\n" +
                             "E: SUBSYSTEM=usb\n"
                             "E: DEVTYPE=usb_device\n"
                             "E: DRIVER=usb\n"
                             "E: BUSNUM=001\n"
                             "E: DEVNUM=" +
                             padded + "\n" + "E: DEVNAME=" + node + "\n" +
                             "A: busnum=1\\n\n"
                             "A: devnum=" +
                             number + "\\n\n" +
                             "A: speed=12\\n\n"
                             "A: bConfigurationValue=1\\n\n"
                             "A: manufacturer=FTDI\\n\n"
                             "A: product=" +
                             description_ + "\\n\n" + "A: serial=" + serialNumber_ + "\\n\n" +
                             "H: descriptors=" + Hex(descriptors, sizeof descriptors) + "\n";
  if (!umockdev_testbed_add_from_string(testbed_, device.c_str(), nullptr)) {
    throw std::runtime_error("umockdev refused the device");
  }
}

// Returns a copy made under the lock, so a test can look at it while ioctls go on changing the
// chip.
FakeFt232r::ChipSettings FakeFt232r::Settings() {
  std::lock_guard lock(mutex_);
  return settings_;
}

// Counts for writes submitted from now on; reply bytes already stamped in received_ keep their
// times.
void FakeFt232r::SetBoxDelay(std::chrono::microseconds delay) {
  std::lock_guard lock(mutex_);
  boxDelay_ = delay;
}

// The state changes first, under the lock, so ioctls find the device gone before it leaves the
// bus. The node name is taken in the same step because Plug changes the number.
void FakeFt232r::Unplug() {
  std::string node;
  {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    box_.Unplug();
    node = DeviceNode();
  }
  // Wakes a reap that is waiting, so that it ends the pending reads with ENODEV now.
  changed_.notify_all();
  umockdev_testbed_remove_device(testbed_, kDevicePath);
  umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
}

// Brings the device back after Unplug under the next number, as the kernel would, so a client
// still holding the old node stays cut off. Replies on their way are lost, but settings_ is left
// alone and its counters run on.
void FakeFt232r::Plug() {
  {
    std::lock_guard lock(mutex_);
    ++deviceNumber_;
    received_.clear();
    box_.Plug();  // without its supply, which went with the cable
    unplugged_ = false;
  }
  AddToBus();
}

// Changes the mode of the node's file under the testbed's root. A thread that may override file
// permissions would open it all the same, which WithoutAccessOverride prevents.
void FakeFt232r::DenyAccess(bool denied) {
  gchar* root = umockdev_testbed_get_root_dir(testbed_);  // the caller's to free
  const std::string file = std::string(root) + DeviceNode();
  g_free(root);
  if (chmod(file.c_str(), denied ? 0 : 0644) != 0) {
    throw std::runtime_error("cannot change " + file);
  }
}

// Works once, on the next packet that carries data; packets of status bytes alone leave the flag
// set.
void FakeFt232r::FailNextReplyTransfer() {
  std::lock_guard lock(mutex_);
  failNextReply_ = true;
}

// FALSE tells umockdev that the request was not handled here.
int FakeFt232r::HandleIoctlSignal(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  return static_cast<FakeFt232r*>(self)->HandleIoctl(client) ? TRUE : FALSE;
}

void FakeFt232r::ClientVanishedSignal(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  auto* fake = static_cast<FakeFt232r*>(self);
  std::lock_guard lock(fake->mutex_);
  // The predicate releases the reference as well as picking the entry, which relies on erase_if
  // asking once for each element. Entries left behind would name a client that is gone.
  std::erase_if(fake->reapable_, [client](const Reapable& done) {
    const bool its = done.client == client;
    if (its) {
      umockdev_ioctl_data_unref(done.urb);
    }
    return its;
  });
  std::erase_if(fake->pendingIns_, [client](const PendingIn& pending) {
    const bool its = pending.client == client;
    if (its) {
      umockdev_ioctl_data_unref(pending.urb);
    }
    return its;
  });
}

// Compares the node the client opened with the current one: a handle opened on 005 stays absent
// after a replug as 006. Call with the mutex held.
bool FakeFt232r::Present(UMockdevIoctlClient* client) const {
  char node[32];
  std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", deviceNumber_);
  return !unplugged_ && umockdev_ioctl_client_get_devnode(client) == std::string(node);
}

// Where this returns true, the client has been completed exactly once, here or in the method
// called.
bool FakeFt232r::HandleIoctl(UMockdevIoctlClient* client) {
  std::unique_lock lock(mutex_);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  // Comes before the check for presence, because a client must still collect its ended URBs after
  // an unplug, as the REAP_AFTER_DISCONNECT capability below promises.
  if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
    ReapUrb(client, lock);
    return true;
  }
  if (!Present(client)) {
    umockdev_ioctl_client_complete(client, -1, ENODEV);
    return true;
  }
  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client),
                                                            0, sizeof(std::uint32_t), nullptr);
      *reinterpret_cast<std::uint32_t*>(caps->data) =
          USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
          USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
      umockdev_ioctl_data_unref(caps);
      umockdev_ioctl_client_complete(client, 0, 0);
      return true;
    }
    // Accepted without effect, as the fake keeps no state for claims or halted endpoints.
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
      umockdev_ioctl_client_complete(client, 0, 0);
      return true;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
      // No kernel driver is bound, so there is none to detach.
      umockdev_ioctl_client_complete(client, -1, ENODATA);
      return true;
    case USBDEVFS_SUBMITURB:
      SubmitUrb(client);
      return true;
    case USBDEVFS_DISCARDURB:
      DiscardUrb(client);
      return true;
    default:
      return false;
  }
}

// The reference from resolving the URB passes to one of the two queues, and is released here only
// for a refused type. A transfer that fails is still a successful submission: its error stands in
// the URB's status and shows when it is reaped.
void FakeFt232r::SubmitUrb(UMockdevIoctlClient* client) {
  UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                           sizeof(usbdevfs_urb), nullptr);
  usbdevfs_urb* urb = Urb(urbData);
  // Resolving makes urb->buffer point to a local copy of the client's buffer, so the pointer may
  // be used only after this.
  UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
      urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), nullptr);
  if (buffer != nullptr) {
    umockdev_ioctl_data_unref(buffer);  // the URB keeps it
  }
  auto* bytes = static_cast<std::uint8_t*>(urb->buffer);
  urb->status = 0;
  urb->actual_length = 0;

  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    std::vector<std::uint8_t> reply;
    if (AnswerControl(bytes, reply)) {
      // The buffer starts with the 8-byte setup packet and the reply follows it, cut to the room
      // left: a buffer of 12 takes 4 bytes. The actual length leaves the setup packet out.
      const std::size_t room = static_cast<std::size_t>(urb->buffer_length) - 8;
      const std::size_t length = std::min(reply.size(), room);
      std::copy_n(reply.begin(), length, bytes + 8);
      urb->actual_length = static_cast<int>(length);
    } else {
      // What the kernel reports for a stalled request.
      urb->status = -EPIPE;
    }
    reapable_.push_back({client, urbData});
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kBulkInEndpoint) {
    // The submission time is kept so that no packet is dated before the read that receives it.
    pendingIns_.push_back({client, urbData, Steady::now(), 0});
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
    // A write ends at once for the client; just the reply takes time. After a 3-byte command the
    // box may start to answer at 3 x 44 = 132 microseconds plus its delay, and the first byte is
    // complete 44 later.
    const auto count = static_cast<std::size_t>(urb->buffer_length);
    box_.Receive(bytes, count);
    urb->actual_length = urb->buffer_length;
    reapable_.push_back({client, urbData});
    // The command reaches the box at the line's speed; the box thinks, then
    // answers.
    TakeFromBox(Steady::now() + static_cast<int>(count) * kByteTime + boxDelay_);
  } else {
    umockdev_ioctl_data_unref(urbData);
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return;
  }
  umockdev_ioctl_client_complete(client, 0, 0);
}

// Reads the setup packet, whose value and index are stored low byte first, and applies it to
// settings_. False makes the caller stall the request. Call with the mutex held.
bool FakeFt232r::AnswerControl(const std::uint8_t* setup, std::vector<std::uint8_t>& reply) {
  const std::uint8_t requestType = setup[0];
  const std::uint8_t request = setup[1];
  const int value = setup[2] | setup[3] << 8;
  if (requestType == 0x80 && request == 0x06 && (value >> 8) == 0x03) {  // GET_DESCRIPTOR string
    // The high byte was the descriptor type, the low byte is the string's index, as the device
    // descriptor numbers them.
    switch (value & 0xFF) {
      case 0:
        reply = {0x04, 0x03, 0x09, 0x04};  // English (United States)
        return true;
      case 1:
        reply = StringDescriptor("FTDI");
        return true;
      case 2:
        reply = StringDescriptor(description_);
        return true;
      case 3:
        reply = StringDescriptor(serialNumber_);
        return true;
      default:
        return false;
    }
  }
  if (requestType == 0x40) {  // FTDI vendor requests to the chip
    switch (request) {
      case 0x00:  // reset: 0 the chip, 1 its host-to-chip buffer, 2 its chip-to-host buffer
        if (value == 0) {
          ++settings_.resets;
        } else if (value == 1) {
          ++settings_.transmitPurges;
        } else if (value == 2) {
          ++settings_.receivePurges;
          // Both places must be emptied, the box's queue and the bytes already stamped for the
          // line, or an old reply would still arrive after the purge.
          box_.PurgeReceiveQueue();
          received_.clear();
        }
        return true;
      case 0x01:  // modem control
      case 0x02:  // flow control
        return true;
      case 0x03:
        // Kept as sent, without working out a rate.
        settings_.baudValue = value;
        settings_.baudIndex = setup[4] | setup[5] << 8;
        return true;
      case 0x04:
        settings_.lineProperty = value;
        return true;
      case 0x09:
        // NextPacket takes its timer from this, so a client that changes it changes the pace of
        // its reads.
        settings_.latencyMs = value & 0xFF;
        return true;
      case 0x0B:
        settings_.bitMask = value & 0xFF;
        settings_.bitMode = value >> 8;
        return true;
      default:
        return false;
    }
  }
  if (requestType == 0xC0) {  // FTDI vendor requests from the chip
    switch (request) {
      case 0x05:  // modem status
        reply = {kStatusBytes[0], kStatusBytes[1]};
        return true;
      case 0x0A:
        reply = {static_cast<std::uint8_t>(settings_.latencyMs)};
        return true;
      default:
        return false;
    }
  }
  return false;
}

// Stamps each byte with the time its last bit is in. Bytes follow one another on the line: three
// of them, with the line free and earliest at 1000 microseconds, arrive at 1044, 1088 and 1132. So
// received_ stays sorted by time, which NextPacket and FillBulkIn rely on.
void FakeFt232r::TakeFromBox(Steady::time_point earliest) {
  std::uint8_t byte = 0;
  while (box_.Take(&byte, 1) == 1) {
    const Steady::time_point at = std::max(earliest, lineFreeAt_) + kByteTime;
    lineFreeAt_ = at;
    received_.push_back({at, byte});
  }
}

// Finishes reads strictly in the order of submission and stops at the first that must still wait.
// Call with the mutex held.
void FakeFt232r::Advance() {
  const Steady::time_point now = Steady::now();
  TakeFromBox(now);  // bytes the box sent of its own accord
  while (!pendingIns_.empty()) {
    PendingIn& pending = pendingIns_.front();
    if (!Present(pending.client)) {
      Urb(pending.urb)->status = -ENODEV;
    } else if (!FillBulkIn(pending, now)) {
      return;
    }
    reapable_.push_back({pending.client, pending.urb});
    pendingIns_.pop_front();
  }
}

// A packet leaves when the latency timer runs out or once 62 bytes are there, whichever comes
// first. With a timer of 16 ms and the last packet at 100 ms, the next is due at 116, or at 103 if
// the 62nd byte came then. A latency of 0 counts as 1 ms.
FakeFt232r::Steady::time_point FakeFt232r::NextPacket(const PendingIn& pending) const {
  const Steady::time_point timerExpires =
      lastPacket_ + std::chrono::milliseconds(std::max(settings_.latencyMs, 1));
  Steady::time_point due = timerExpires;
  if (received_.size() >= kPacketData) {
    due = std::min(due, received_[kPacketData - 1].at);
  }
  return std::max(due, pending.submitted);
}

// Returns true when the transfer has ended. On false the read stays first in the queue, and
// pending.filled lets a later call go on where this one stopped. With 70 bytes waiting, a 512-byte
// read takes 2 + 62 in one packet and 2 + 8 when the timer next expires, 74 in all.
bool FakeFt232r::FillBulkIn(PendingIn& pending, Steady::time_point now) {
  usbdevfs_urb* urb = Urb(pending.urb);
  auto* bytes = static_cast<std::uint8_t*>(urb->buffer);
  const auto length = static_cast<std::size_t>(urb->buffer_length);
  for (;;) {
    const Steady::time_point sentAt = NextPacket(pending);
    if (sentAt > now) {
      return false;  // nothing to send yet
    }
    if (pending.filled + sizeof kStatusBytes > length) {
      return true;  // no room for another packet
    }
    std::copy_n(kStatusBytes, sizeof kStatusBytes, bytes + pending.filled);
    pending.filled += sizeof kStatusBytes;
    std::size_t data = 0;
    // Measured against the packet's own time, not now, so a client that reaps late still gets the
    // packets a prompt one would.
    while (data < kPacketData && data < received_.size() && received_[data].at <= sentAt &&
           pending.filled + data < length) {
      bytes[pending.filled + data] = received_[data].byte;
      ++data;
    }
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(data));
    pending.filled += data;
    urb->actual_length = static_cast<int>(pending.filled);
    // The timer restarts from when the packet was due, so late calls do not stretch the intervals.
    lastPacket_ = sentAt;
    // The bytes have left received_ by now, so the failed transfer takes them with it and they are
    // not sent again.
    if (failNextReply_ && data > 0) {
      failNextReply_ = false;
      urb->status = -EPROTO;
      return true;
    }
    // A short packet ends the transfer; after a full one the chip goes on.
    if (sizeof kStatusBytes + data < kPacketSize || pending.filled + kPacketSize > length) {
      // It also ends when no full packet fits any more: after 448 of 512 bytes one still does.
      return true;
    }
  }
}

// The first read decides, as those behind it cannot finish sooner. With none pending, the cap in
// ReapUrb alone limits the wait.
FakeFt232r::Steady::time_point FakeFt232r::NextEvent() const {
  return pendingIns_.empty() ? Steady::time_point::max() : NextPacket(pendingIns_.front());
}

// Treats the blocking and the non-blocking request alike: one short wait at most, then EAGAIN. The
// caller's lock is passed in so that the wait can release it and let submissions, discards and
// Unplug through.
void FakeFt232r::ReapUrb(UMockdevIoctlClient* client, std::unique_lock<std::mutex>& lock) {
  const auto its = [client](const Reapable& done) { return done.client == client; };
  Advance();
  auto done = std::find_if(reapable_.begin(), reapable_.end(), its);
  if (done == reapable_.end() && Present(client)) {
    // As the kernel's poll would, rather than have libusb ask again at once.
    changed_.wait_until(lock, std::min(NextEvent(), Steady::now() + kLongestReapWait));
    Advance();
    // Searched again because the queue may have changed during the wait.
    done = std::find_if(reapable_.begin(), reapable_.end(), its);
  }
  if (done == reapable_.end()) {
    // ENODEV comes only once nothing of this client's is left to collect.
    umockdev_ioctl_client_complete(client, -1, Present(client) ? EAGAIN : ENODEV);
    return;
  }
  UMockdevIoctlData* urbData = done->urb;
  reapable_.erase(done);
  UMockdevIoctlData* target =
      umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*), nullptr);
  // The answer to a reap is the address of the client's own URB.
  umockdev_ioctl_data_set_ptr(target, 0, urbData);
  umockdev_ioctl_data_unref(target);
  umockdev_ioctl_data_unref(urbData);
  umockdev_ioctl_client_complete(client, 0, 0);
}

// Only reads can still be pending, as other transfers finish on submission; for those the answer
// is EINVAL. A discarded read is not dropped: it ends with ENOENT, keeps the length of any packets
// already in it, and must still be reaped.
void FakeFt232r::DiscardUrb(UMockdevIoctlClient* client) {
  // The argument is the URB's address in the client.
  const auto address = static_cast<gulong>(reinterpret_cast<std::uintptr_t>(
      *reinterpret_cast<void**>(umockdev_ioctl_client_get_arg(client)->data)));
  const auto pending =
      std::find_if(pendingIns_.begin(), pendingIns_.end(), [client, address](const PendingIn& in) {
        // The address alone is not enough, since two processes may use the same one.
        return in.client == client && in.urb->client_addr == address;
      });
  if (pending == pendingIns_.end()) {
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return;
  }
  Urb(pending->urb)->status = -ENOENT;
  reapable_.push_back({client, pending->urb});
  pendingIns_.erase(pending);
  umockdev_ioctl_client_complete(client, 0, 0);
}

namespace {

// The capabilities that let a thread pass file permission checks. Their numbers are below 32, so
// the mask applies to the first of the two words.
constexpr std::uint32_t kAccessOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Version 3 of the interface splits the sets into two 32-bit words, hence the array of two.
// Process ID 0 means the calling thread, and no other thread is changed.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

// Clears the bits in the effective set alone. They stay in the permitted set, which is what allows
// the destructor to raise them again.
WithoutAccessOverride::WithoutAccessOverride() {
  __user_cap_data_struct data[2] = {};
  if (!ThreadCapabilities(data, false)) {
    return;
  }
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  data[0].effective &= ~kAccessOverrides;
  ThreadCapabilities(data, true);
}

// Must run on the thread that ran the constructor, as capabilities belong to a thread. The sets
// are read afresh so that the permitted and inheritable ones go back unchanged.
WithoutAccessOverride::~WithoutAccessOverride() {
  __user_cap_data_struct data[2] = {};
  if (!ThreadCapabilities(data, false)) {
    return;
  }
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  ThreadCapabilities(data, true);
}

}  // namespace orvexa::testing
