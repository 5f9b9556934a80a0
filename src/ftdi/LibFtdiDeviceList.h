#pragma once

#include <cstdint>
#include <vector>

#include "ftdi/FtStatus.h"
#include "ftdi/UsbDeviceNode.h"

struct ftdi_context;
struct libusb_device;

namespace orvexa::ftdi {

// The FTDI devices attached now, as the libusb context of one libftdi1
// context finds them: every device of vendor 0403, whatever its product id
// (a box may carry its own in its EEPROM). Valid while the list lives.
class LibFtdiDeviceList {
 public:
  static constexpr std::uint16_t kFtdiVendorId = 0x0403;

  explicit LibFtdiDeviceList(ftdi_context* context);
  ~LibFtdiDeviceList();
  LibFtdiDeviceList(const LibFtdiDeviceList&) = delete;
  LibFtdiDeviceList& operator=(const LibFtdiDeviceList&) = delete;

  FT_STATUS Status() const { return status_; }
  const std::vector<libusb_device*>& Devices() const { return devices_; }

 private:
  libusb_device** list_ = nullptr;
  std::vector<libusb_device*> devices_;
  FT_STATUS status_ = FT_OK;
};

// Ids, chip release, place on the bus and speed of a listed device; its
// strings are not read.
UsbFtdiDevice DescribeUsbDevice(libusb_device* device);

// Reads the serial number and product strings of a device that `context` has
// not opened (libftdi opens the device for this and closes it again). Where
// the device cannot be opened, for lack of access rights above all, the
// strings the kernel keeps of it are taken instead, which anyone may read.
FT_STATUS ReadDeviceStrings(ftdi_context* context, libusb_device* device, UsbFtdiDevice& into);

// Whether another program holds the device's interface through the kernel's
// USB file system (as this backend does while a device is open).
bool HeldByAnotherProgram(const UsbFtdiDevice& device);

}  // namespace orvexa::ftdi
