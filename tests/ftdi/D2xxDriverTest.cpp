#include <gtest/gtest.h>

#include <cstring>

#include "D2xxDriver.h"

namespace orvexa {
namespace {

TEST(D2xxDriver, ListsOpensAndTalksThroughTheLoadedLibrary) {
  D2xxDriver driver(ORVEXA_STANDIN_D2XX);
  ASSERT_TRUE(driver.Available());

  std::uint32_t count = 0;
  ASSERT_EQ(driver.CreateDeviceInfoList(&count), FT_OK);
  ASSERT_EQ(count, 1u);
  FT_Device_Info_Node node;
  ASSERT_EQ(driver.GetDeviceInfoList(&node, &count), FT_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(node.Description, "Orvexa interface");
  EXPECT_EQ(node.DeviceHandle, 0u);

  FT_HANDLE handle = 0;
  char serial[17] = {};
  std::memcpy(serial, node.SerialNumber, 16);
  ASSERT_EQ(driver.OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK);
  ASSERT_NE(handle, 0u);

  // The vendor's node, handle and all, comes back in our node.
  ASSERT_EQ(driver.CreateDeviceInfoList(&count), FT_OK);
  ASSERT_EQ(driver.GetDeviceInfoList(&node, &count), FT_OK);
  EXPECT_EQ(node.DeviceHandle, handle);
  EXPECT_EQ(node.Flags & 1u, 1u);
  EXPECT_STREQ(node.SerialNumber, serial);

  // A power query of the box: its supply is off.
  ASSERT_EQ(driver.SetTimeouts(handle, 2000, 2000), FT_OK);
  const std::uint8_t query[] = {90, 4, 0};
  std::uint32_t written = 0;
  ASSERT_EQ(driver.Write(handle, query, 3, &written), FT_OK);
  EXPECT_EQ(written, 3u);
  std::uint8_t answer = 0xFF;
  std::uint32_t read = 0;
  ASSERT_EQ(driver.Read(handle, &answer, 1, &read), FT_OK);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(answer, 0);

  EXPECT_EQ(driver.Close(handle), FT_OK);
}

// A driver without its library lists nothing, so the program runs on with no
// box instead of failing.
void ExpectUnavailable(D2xxDriver& driver) {
  EXPECT_FALSE(driver.Available());
  std::uint32_t count = 7;
  EXPECT_EQ(driver.CreateDeviceInfoList(&count), FT_OK);
  EXPECT_EQ(count, 0u);
  FT_HANDLE handle = 0;
  EXPECT_EQ(driver.OpenEx("OXSTAND01", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
  std::uint32_t rx = 0;
  EXPECT_EQ(driver.GetQueueStatus(1, &rx), FT_INVALID_HANDLE);
}

TEST(D2xxDriver, AMissingLibraryMakesItUnavailable) {
  D2xxDriver driver("liborvexa-no-such-library.so");
  ExpectUnavailable(driver);
}

TEST(D2xxDriver, ALibraryLackingOneCallMakesItUnavailable) {
  D2xxDriver driver(ORVEXA_INCOMPLETE_STANDIN_D2XX);
  ExpectUnavailable(driver);
}

}  // namespace
}  // namespace orvexa
