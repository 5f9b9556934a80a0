/*
 * Turns what USB tells of a device into an entry of the vendor's list format, deriving the type
 * code, the combined id and the location from the raw numbers.
 */
#include "ftdi/UsbDeviceNode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvexa::ftdi {

namespace {

constexpr std::uint32_t kFlagOpened = 1;
constexpr std::uint32_t kFlagHighSpeed = 2;
constexpr std::uint32_t kDeviceTypeUnknown = 3;

// A text of N or more characters fills the field without a closing zero, so readers must stop at
// the field's size.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::fill(field, field + N, '\0');
  std::copy_n(text.begin(), std::min(N, text.size()), field);
}

}  // namespace

std::uint32_t DeviceTypeOf(std::uint16_t bcdDevice) {
  // bcdDevice of each chip family and the vendor's type code for it.
  constexpr std::array<std::pair<std::uint16_t, std::uint32_t>, 8> kTypes = {{
      {0x0200, 1},  // AM
      {0x0400, 0},  // BM
      {0x0500, 4},  // 2232C
      {0x0600, 5},  // 232R
      {0x0700, 6},  // 2232H
      {0x0800, 7},  // 4232H
      {0x0900, 8},  // 232H
      {0x1000, 9},  // X series
  }};
  // Only exact releases match: 0x0900 gives 8, while 0x0901 gives the unknown type, 3.
  for (const auto& [release, type] : kTypes) {
    if (release == bcdDevice) {
      return type;
    }
  }
  return kDeviceTypeUnknown;
}

std::uint32_t LocationIdOf(std::uint8_t bus, const std::vector<std::uint8_t>& ports) {
  std::uint32_t location = bus;
  for (const std::uint8_t port : ports) {
    // Bus 1 with ports 2 and 3 gives 0x123. The mask keeps a port from spilling into its
    // neighbour's digit.
    location = (location << 4) | (port & 0x0Fu);
  }
  return location;
}

FT_Device_Info_Node MakeDeviceNode(const UsbFtdiDevice& device, FT_HANDLE openHandle) {
  FT_Device_Info_Node node;
  // A high-speed device that is open gets 1 | 2 = 3.
  node.Flags = (openHandle != 0 || device.inUseElsewhere ? kFlagOpened : 0) |
               (device.highSpeed ? kFlagHighSpeed : 0);
  // An own handle takes precedence over inUseElsewhere and leads to a full entry.
  if (device.inUseElsewhere && openHandle == 0) {
    return node;
  }
  node.DeviceType = DeviceTypeOf(device.bcdDevice);
  // Vendor 0x0403 and product 0x6014 give 0x04036014.
  node.ID = (std::uint32_t{device.vendorId} << 16) | device.productId;
  node.LocID = LocationIdOf(device.bus, device.ports);
  CopyText(node.SerialNumber, device.serialNumber);
  CopyText(node.Description, device.description);
  node.DeviceHandle = openHandle;
  return node;
}

}  // namespace orvexa::ftdi
