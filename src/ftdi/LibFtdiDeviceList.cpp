/*
 * Finds the attached FTDI devices through libusb and reads what identifies them. The list holds
 * the libusb devices, DescribeUsbDevice takes the numbers and the place on the bus from one of
 * them, and ReadDeviceStrings adds the texts. Describe a device before reading its strings: on
 * Linux the fallback to sysfs finds the folder from the bus and ports.
 */
#include "ftdi/LibFtdiDeviceList.h"

#include <ftdi.h>
#include <libusb.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ftdi/LibFtdiStatus.h"

namespace orvexa::ftdi {

namespace {

// Room for any string descriptor libusb converts.
constexpr int kStringRoom = 256;
// The most hub levels a USB device can sit behind.
constexpr int kMaxPortDepth = 7;

#ifdef __linux__
// The device's folder in sysfs: /sys/bus/usb/devices/<bus>-<port>.<port>...
std::filesystem::path SysfsFolder(const UsbFtdiDevice& device) {
  // Bus 1 with ports 2 and 4 gives "1-2.4".
  std::string name = std::to_string(device.bus) + "-";
  for (std::size_t i = 0; i < device.ports.size(); ++i) {
    name += (i == 0 ? "" : ".") + std::to_string(device.ports[i]);
  }
  return std::filesystem::path("/sys/bus/usb/devices") / name;
}

// A sysfs attribute's text without its closing newline; false when missing.
bool ReadAttribute(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file);
  return static_cast<bool>(std::getline(in, text));
}
#endif

bool ReadKernelStrings(UsbFtdiDevice& device) {
#ifdef __linux__
  // Without ports the name would end at the dash and match no device's folder.
  if (device.ports.empty()) {
    return false;
  }
  const std::filesystem::path folder = SysfsFolder(device);
  std::string product;
  // The product text is required; `device` stays unchanged when it is missing.
  if (!ReadAttribute(folder / "product", product)) {
    return false;
  }
  std::string serial;
  ReadAttribute(folder / "serial", serial);  // a device may have none
  device.description = product;
  device.serialNumber = serial;
  return true;
#else
  (void)device;
  return false;
#endif
}

}  // namespace

LibFtdiDeviceList::LibFtdiDeviceList(ftdi_context* context) {
  const ssize_t found = libusb_get_device_list(context->usb_ctx, &list_);
  if (found < 0) {
    // Tells the destructor that there is nothing to free.
    list_ = nullptr;
    status_ = StatusFromLibusb(static_cast<int>(found));
    return;
  }
  for (ssize_t i = 0; i < found; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list_[i], &descriptor) == LIBUSB_SUCCESS &&
        descriptor.idVendor == kFtdiVendorId) {
      devices_.push_back(list_[i]);
    }
  }
}

LibFtdiDeviceList::~LibFtdiDeviceList() {
  if (list_ != nullptr) {
    // The 1 also drops the list's reference on each device, so the pointers in devices_ end with
    // this object; a device opened meanwhile is kept by its handle.
    libusb_free_device_list(list_, 1);
  }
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
  // Zero (a root hub) or a negative error leaves the ports empty.
  const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
  if (depth > 0) {
    described.ports.assign(ports, ports + depth);
  }
  // libusb numbers speeds in rising order with unknown as 0, so an unknown speed counts as not
  // high.
  described.highSpeed = libusb_get_device_speed(device) >= LIBUSB_SPEED_HIGH;
  return described;
}

FT_STATUS ReadDeviceStrings(ftdi_context* context, libusb_device* device, UsbFtdiDevice& into) {
  char description[kStringRoom] = {};
  char serial[kStringRoom] = {};
  const int result = ftdi_usb_get_strings(context, device, nullptr, 0, description, kStringRoom,
                                          serial, kStringRoom);
  if (result < 0) {
    // libftdi must open the device to read its strings, which fails without access rights, while
    // sysfs can still be readable. If both ways fail, libftdi's error is the one reported.
    return ReadKernelStrings(into) ? FT_OK : StatusFromLibFtdi(LibFtdiCall::GetStrings, result);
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
  std::filesystem::path interface = SysfsFolder(device);
  interface += ":1.0";
  const std::filesystem::path driver = interface / "driver";
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(driver, error);
  // The link names the bound kernel driver, and usbfs means a program has claimed the interface,
  // this one included. With no driver bound the link is missing, `error` is set and the answer is
  // false.
  return !error && target.filename() == "usbfs";
#else
  (void)device;
  return false;
#endif
}

}  // namespace orvexa::ftdi
