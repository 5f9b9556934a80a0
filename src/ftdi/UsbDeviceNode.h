#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ftdi/FtDeviceInfoNode.h"

namespace orvexa::ftdi {

// What the USB side tells of one attached FTDI device.
struct UsbFtdiDevice {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t bcdDevice = 0;  // tells the chip type
  std::uint8_t bus = 0;
  std::uint8_t address = 0;         // the device's address on its bus while it stays attached
  std::vector<std::uint8_t> ports;  // hub ports from the root to the device
  bool highSpeed = false;
  // The device's serial number and product strings as read from it.
  std::string serialNumber;
  std::string description;
  // Another program holds the device: only its flags are known, as in the
  // vendor's list.
  bool inUseElsewhere = false;
};

// The device list entry for `device`; `openHandle` is this process's handle
// on it, or 0. Texts are cut to their field and zero-terminated when shorter.
FT_Device_Info_Node MakeDeviceNode(const UsbFtdiDevice& device, FT_HANDLE openHandle);

// The vendor's device type code for a chip's bcdDevice release number.
std::uint32_t DeviceTypeOf(std::uint16_t bcdDevice);

// A location that stays the same while the device stays in its port: the bus
// number followed by one hexadecimal digit per hub port.
std::uint32_t LocationIdOf(std::uint8_t bus, const std::vector<std::uint8_t>& ports);

}  // namespace orvexa::ftdi
