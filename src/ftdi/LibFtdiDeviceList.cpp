#include "LibFtdiDeviceList.h"

#include <ftdi.h>
#include <libusb.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "LibFtdiStatus.h"

namespace orvexa {

namespace {

// Vendor 0 and product 0 ask libftdi for the vendor's usual ids.
constexpr int kUsualIds = 0;
// Room for any string descriptor libusb converts.
constexpr int kStringRoom = 256;
// The most hub levels a USB device can sit behind.
constexpr int kMaxPortDepth = 7;

}  // namespace

LibFtdiDeviceList::LibFtdiDeviceList(ftdi_context* context) {
  const int found = ftdi_usb_find_all(context, &list_, kUsualIds, kUsualIds);
  status_ = StatusFromLibFtdi(LibFtdiCall::FindAll, found);
  for (ftdi_device_list* entry = list_; entry != nullptr; entry = entry->next) {
    devices_.push_back(entry->dev);
  }
}

LibFtdiDeviceList::~LibFtdiDeviceList() {
  ftdi_list_free(&list_);
}

UsbFtdiDevice DescribeUsbDevice(libusb_device* device) {
  UsbFtdiDevice described;
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS) {
    described.vendorId = descriptor.idVendor;
    described.productId = descriptor.idProduct;
    described.bcdDevice = descriptor.bcdDevice;
  }
  described.bus = libusb_get_bus_number(device);
  described.address = libusb_get_device_address(device);
  std::uint8_t ports[kMaxPortDepth] = {};
  const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
  if (depth > 0) {
    described.ports.assign(ports, ports + depth);
  }
  described.highSpeed = libusb_get_device_speed(device) >= LIBUSB_SPEED_HIGH;
  return described;
}

FT_STATUS ReadDeviceStrings(ftdi_context* context, libusb_device* device, UsbFtdiDevice& into) {
  char description[kStringRoom] = {};
  char serial[kStringRoom] = {};
  const int result = ftdi_usb_get_strings(context, device, nullptr, 0, description, kStringRoom,
                                          serial, kStringRoom);
  if (result < 0) {
    return StatusFromLibFtdi(LibFtdiCall::GetStrings, result);
  }
  into.description = description;
  into.serialNumber = serial;
  return FT_OK;
}

bool HeldByAnotherProgram(const UsbFtdiDevice& device) {
#ifdef __linux__
  if (device.ports.empty()) {
    return false;
  }
  // The first interface of the first configuration, where the serial port is:
  // /sys/bus/usb/devices/<bus>-<port>.<port>...:1.0/driver.
  std::string name = std::to_string(device.bus) + "-";
  for (std::size_t i = 0; i < device.ports.size(); ++i) {
    name += (i == 0 ? "" : ".") + std::to_string(device.ports[i]);
  }
  const std::filesystem::path driver =
      std::filesystem::path("/sys/bus/usb/devices") / (name + ":1.0") / "driver";
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(driver, error);
  return !error && target.filename() == "usbfs";
#else
  (void)device;
  return false;
#endif
}

}  // namespace orvexa
