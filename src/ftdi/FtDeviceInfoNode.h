#pragma once

#include <cstdint>

// Like FT_STATUS, the handle and the list node mirror the vendor's interface
// and stay in orvexa rather than orvexa::ftdi.
namespace orvexa {

// A driver handle. Only "zero or not" matters to the program; it is as wide as
// a pointer so that a backend can keep whatever its library hands out.
using FT_HANDLE = std::uintptr_t;

// One entry of the driver's device information list. The two texts are fixed
// fields that are zero-terminated only when shorter than the field.
struct FT_Device_Info_Node {
  std::uint32_t Flags = 0;
  std::uint32_t DeviceType = 0;
  std::uint32_t ID = 0;
  std::uint32_t LocID = 0;
  char SerialNumber[16] = {};
  char Description[64] = {};
  FT_HANDLE DeviceHandle = 0;
};

}  // namespace orvexa
