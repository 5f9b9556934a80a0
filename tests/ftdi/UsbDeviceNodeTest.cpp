/*
 * Checks how MakeDeviceNode turns a UsbFtdiDevice and a handle into a device list node; each test
 * starts from the same Ft232r sample and changes only the fields it is about.
 */
#include <gtest/gtest.h>

#include <string>

#include "ftdi/UsbDeviceNode.h"

namespace orvexa::ftdi {
namespace {

UsbFtdiDevice Ft232r() {
  UsbFtdiDevice device;
  device.vendorId = 0x0403;
  device.productId = 0x6001;
  device.bcdDevice = 0x0600;
  device.bus = 1;
  device.address = 4;
  device.ports = {3, 2};
  device.serialNumber = "OX000001";
  device.description = "Orvexa interface";
  return device;
}

TEST(UsbDeviceNode, CarriesTheDevicesIdsTypePlaceAndStrings) {
  const FT_Device_Info_Node node = MakeDeviceNode(Ft232r(), 0);
  EXPECT_EQ(node.Flags, 0u);
  EXPECT_EQ(node.DeviceType, 5u);  // 232R
  // The vendor id 0x0403 fills the upper 16 bits, the product id 0x6001 the lower.
  EXPECT_EQ(node.ID, 0x04036001u);
  // One hex digit each for bus 1, port 3 and port 2, in that order.
  EXPECT_EQ(node.LocID, 0x132u);
  EXPECT_STREQ(node.SerialNumber, "OX000001");
  EXPECT_STREQ(node.Description, "Orvexa interface");
  EXPECT_EQ(node.DeviceHandle, 0u);
}

TEST(UsbDeviceNode, TextsAreCutToTheirFieldAndEndInZeroOnlyWhenShorter) {
  UsbFtdiDevice device = Ft232r();
  device.serialNumber = std::string(16, 'S') + "cut";
  device.description = std::string(63, 'D');
  const FT_Device_Info_Node node = MakeDeviceNode(device, 0);
  // Sixteen characters fill the field and leave no room for a closing zero, so the comparison goes
  // by length and not as a C string.
  EXPECT_EQ(std::string(node.SerialNumber, 16), std::string(16, 'S'));
  EXPECT_EQ(std::string(node.Description, 63), std::string(63, 'D'));
  EXPECT_EQ(node.Description[63], '\0');
}

TEST(UsbDeviceNode, OpenHereShowsTheHandleAndTheOpenedFlag) {
  UsbFtdiDevice device = Ft232r();
  device.highSpeed = true;
  const FT_Device_Info_Node node = MakeDeviceNode(device, 7);
  // Opened counts 1 and high speed 2, which together make 3.
  EXPECT_EQ(node.Flags, 3u);  // opened, high speed
  EXPECT_EQ(node.DeviceHandle, 7u);
  EXPECT_STREQ(node.Description, "Orvexa interface");
}

TEST(UsbDeviceNode, HeldByAnotherProgramShowsOnlyTheOpenedFlag) {
  UsbFtdiDevice device = Ft232r();
  device.inUseElsewhere = true;
  const FT_Device_Info_Node node = MakeDeviceNode(device, 0);
  EXPECT_EQ(node.Flags, 1u);
  EXPECT_STREQ(node.Description, "");
  EXPECT_STREQ(node.SerialNumber, "");
  EXPECT_EQ(node.ID, 0u);
}

}  // namespace
}  // namespace orvexa::ftdi
