#include "FakeFt232r.h"

// clang-format off
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
// clang-format on
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace orvexa::testing {

namespace {

constexpr std::uint8_t kStatusBytes[2] = {0x01, 0x60};  // modem status of an idle chip
constexpr std::size_t kPacketSize = 64;
constexpr std::uint8_t kBulkInEndpoint = 0x81;

// Device, configuration, interface and the two bulk endpoints of an FT232R:
// vendor 0403, product 6001, release 6.00, strings 1 to 3, full speed.
constexpr std::uint8_t kDescriptors[] = {
    0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x03,
    0x04, 0x01, 0x60, 0x00, 0x06, 0x01, 0x02, 0x03, 0x01,  // device
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xA0, 0x2D,  // configuration 1
    0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x02,  // interface 0, vendor class
    0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00,              // bulk IN 1, 64 bytes
    0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00,              // bulk OUT 2, 64 bytes
};

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

std::vector<std::uint8_t> StringDescriptor(const std::string& text) {
  std::vector<std::uint8_t> descriptor{static_cast<std::uint8_t>(2 + 2 * text.size()), 0x03};
  for (const char c : text) {
    descriptor.push_back(static_cast<std::uint8_t>(c));
    descriptor.push_back(0);  // UTF-16LE
  }
  return descriptor;
}

usbdevfs_urb* Urb(UMockdevIoctlData* data) {
  return reinterpret_cast<usbdevfs_urb*>(data->data);
}

}  // namespace

FakeFt232r::FakeFt232r(UMockdevTestbed* testbed, const std::string& serialNumber,
                       const std::string& description)
    : testbed_(testbed),
      serialNumber_(serialNumber),
      description_(description),
      box_(clock_, serialNumber, description) {
  handler_ = umockdev_ioctl_base_new();
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&FakeFt232r::HandleIoctlSignal), this);
  // The handler first, so the device answers from the moment it appears.
  if (!umockdev_testbed_attach_ioctl(testbed_, kDeviceNode, handler_, nullptr)) {
    throw std::runtime_error("umockdev refused the ioctl handler");
  }
  // sysfs values end in a newline, as the kernel's do.
  const std::string device = std::string("P: ") + (kDevicePath + 4) +
                             "\n"
                             "N: bus/usb/001/004\n"
                             "E: SUBSYSTEM=usb\n"
                             "E: DEVTYPE=usb_device\n"
                             "E: DRIVER=usb\n"
                             "E: BUSNUM=001\n"
                             "E: DEVNUM=004\n"
                             "E: DEVNAME=/dev/bus/usb/001/004\n"
                             "A: busnum=1\\n\n"
                             "A: devnum=4\\n\n"
                             "A: speed=12\\n\n"
                             "A: bConfigurationValue=1\\n\n"
                             "H: descriptors=" +
                             Hex(kDescriptors, sizeof kDescriptors) + "\n";
  if (!umockdev_testbed_add_from_string(testbed_, device.c_str(), nullptr)) {
    throw std::runtime_error("umockdev refused the device");
  }
}

FakeFt232r::~FakeFt232r() {
  umockdev_testbed_detach_ioctl(testbed_, kDeviceNode, nullptr);
  g_object_unref(handler_);
  std::lock_guard lock(mutex_);
  for (UMockdevIoctlData* urb : reapable_) {
    umockdev_ioctl_data_unref(urb);
  }
  for (const PendingIn& pending : pendingIns_) {
    umockdev_ioctl_data_unref(pending.urb);
  }
}

FakeFt232r::ChipSettings FakeFt232r::Settings() {
  std::lock_guard lock(mutex_);
  return settings_;
}

void FakeFt232r::Unplug() {
  {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    box_.Unplug();
  }
  umockdev_testbed_remove_device(testbed_, kDevicePath);
}

int FakeFt232r::HandleIoctlSignal(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
  return static_cast<FakeFt232r*>(self)->HandleIoctl(client) ? TRUE : FALSE;
}

bool FakeFt232r::HandleIoctl(UMockdevIoctlClient* client) {
  std::lock_guard lock(mutex_);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  if (unplugged_ && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY) {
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
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
      ReapUrb(client);
      return true;
    case USBDEVFS_DISCARDURB:
      DiscardUrb(client);
      return true;
    default:
      return false;
  }
}

void FakeFt232r::SubmitUrb(UMockdevIoctlClient* client) {
  UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0,
                                                           sizeof(usbdevfs_urb), nullptr);
  usbdevfs_urb* urb = Urb(urbData);
  UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
      urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), urb->buffer_length, nullptr);
  if (buffer != nullptr) {
    umockdev_ioctl_data_unref(buffer);  // the URB keeps it
  }
  auto* bytes = static_cast<std::uint8_t*>(urb->buffer);
  urb->status = 0;
  urb->actual_length = 0;

  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    std::vector<std::uint8_t> reply;
    if (AnswerControl(bytes, reply)) {
      const std::size_t room = static_cast<std::size_t>(urb->buffer_length) - 8;
      const std::size_t length = std::min(reply.size(), room);
      std::copy_n(reply.begin(), length, bytes + 8);
      urb->actual_length = static_cast<int>(length);
    } else {
      urb->status = -EPIPE;
    }
    reapable_.push_back(urbData);
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kBulkInEndpoint) {
    pendingIns_.push_back({urbData, std::chrono::steady_clock::now()});
  } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
    box_.Receive(bytes, static_cast<std::size_t>(urb->buffer_length));
    urb->actual_length = urb->buffer_length;
    reapable_.push_back(urbData);
  } else {
    umockdev_ioctl_data_unref(urbData);
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return;
  }
  umockdev_ioctl_client_complete(client, 0, 0);
}

bool FakeFt232r::AnswerControl(const std::uint8_t* setup, std::vector<std::uint8_t>& reply) {
  const std::uint8_t requestType = setup[0];
  const std::uint8_t request = setup[1];
  const int value = setup[2] | setup[3] << 8;
  if (requestType == 0x80 && request == 0x06 && (value >> 8) == 0x03) {  // GET_DESCRIPTOR string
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
          box_.PurgeReceiveQueue();
        }
        return true;
      case 0x01:  // modem control
      case 0x02:  // flow control
        return true;
      case 0x03:
        settings_.baudValue = value;
        settings_.baudIndex = setup[4] | setup[5] << 8;
        return true;
      case 0x04:
        settings_.lineProperty = value;
        return true;
      case 0x09:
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

void FakeFt232r::CompleteBulkIns() {
  const auto now = std::chrono::steady_clock::now();
  while (!pendingIns_.empty()) {
    const PendingIn& pending = pendingIns_.front();
    const bool idlePacketDue =
        now - pending.submitted >= std::chrono::milliseconds(std::max(settings_.latencyMs, 1));
    if (unplugged_) {
      Urb(pending.urb)->status = -ENODEV;
    } else if (box_.Available() > 0 || idlePacketDue) {
      FillBulkIn(pending.urb);
    } else {
      return;
    }
    reapable_.push_back(pending.urb);
    pendingIns_.pop_front();
  }
}

void FakeFt232r::FillBulkIn(UMockdevIoctlData* urbData) {
  usbdevfs_urb* urb = Urb(urbData);
  auto* bytes = static_cast<std::uint8_t*>(urb->buffer);
  const auto length = static_cast<std::size_t>(urb->buffer_length);
  std::size_t filled = 0;
  bool lastPacketFull = false;
  do {
    if (filled + sizeof kStatusBytes > length) {
      break;
    }
    std::copy_n(kStatusBytes, sizeof kStatusBytes, bytes + filled);
    const std::size_t room =
        std::min(kPacketSize - sizeof kStatusBytes, length - filled - sizeof kStatusBytes);
    const std::size_t data = box_.Take(bytes + filled + sizeof kStatusBytes, room);
    filled += sizeof kStatusBytes + data;
    lastPacketFull = sizeof kStatusBytes + data == kPacketSize;
    // A short packet ends the transfer; after a full one the chip goes on.
  } while (lastPacketFull && box_.Available() > 0);
  if (lastPacketFull && filled + sizeof kStatusBytes <= length) {
    std::copy_n(kStatusBytes, sizeof kStatusBytes, bytes + filled);
    filled += sizeof kStatusBytes;
  }
  urb->actual_length = static_cast<int>(filled);
}

void FakeFt232r::ReapUrb(UMockdevIoctlClient* client) {
  CompleteBulkIns();
  if (reapable_.empty()) {
    umockdev_ioctl_client_complete(client, -1, unplugged_ ? ENODEV : EAGAIN);
    return;
  }
  UMockdevIoctlData* urbData = reapable_.front();
  reapable_.pop_front();
  UMockdevIoctlData* target =
      umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*), nullptr);
  umockdev_ioctl_data_set_ptr(target, 0, urbData);
  umockdev_ioctl_data_unref(target);
  umockdev_ioctl_data_unref(urbData);
  umockdev_ioctl_client_complete(client, 0, 0);
}

void FakeFt232r::DiscardUrb(UMockdevIoctlClient* client) {
  // The argument is the URB's address in the client.
  const auto address = static_cast<gulong>(reinterpret_cast<std::uintptr_t>(
      *reinterpret_cast<void**>(umockdev_ioctl_client_get_arg(client)->data)));
  const auto pending =
      std::find_if(pendingIns_.begin(), pendingIns_.end(),
                   [address](const PendingIn& in) { return in.urb->client_addr == address; });
  if (pending == pendingIns_.end()) {
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return;
  }
  Urb(pending->urb)->status = -ENOENT;
  reapable_.push_back(pending->urb);
  pendingIns_.erase(pending);
  umockdev_ioctl_client_complete(client, 0, 0);
}

}  // namespace orvexa::testing
