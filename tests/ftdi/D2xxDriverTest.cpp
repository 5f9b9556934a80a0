#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "ftdi/D2xxDriver.h"

namespace orvexa::ftdi {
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
  const std::uint8_t query[] = {'Z', 4, 0};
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

// Opens the stand-in's box with its link time-outs set.
FT_HANDLE OpenStandInBox(D2xxDriver& driver) {
  std::uint32_t count = 0;
  EXPECT_EQ(driver.CreateDeviceInfoList(&count), FT_OK);
  FT_Device_Info_Node node;
  EXPECT_EQ(driver.GetDeviceInfoList(&node, &count), FT_OK);
  char serial[17] = {};
  std::memcpy(serial, node.SerialNumber, 16);
  FT_HANDLE handle = 0;
  EXPECT_EQ(driver.OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK);
  EXPECT_EQ(driver.SetTimeouts(handle, 2000, 2000), FT_OK);
  return handle;
}

// Waits for the box's answer to a power query and for bytes that never come.
void ExpectTheWaitEndsWithTheReplyOrItsTime(D2xxDriver& driver, FT_HANDLE handle) {
  using Steady = std::chrono::steady_clock;
  // The library may stay loaded from an earlier test, bytes and all.
  ASSERT_EQ(driver.Purge(handle, FT_PURGE_RX), FT_OK);
  const std::uint8_t query[] = {'Z', 4, 0};
  std::uint32_t written = 0;
  ASSERT_EQ(driver.Write(handle, query, 3, &written), FT_OK);
  std::uint32_t queued = 0;
  Steady::time_point start = Steady::now();
  EXPECT_EQ(driver.WaitForQueue(handle, 1, 10000, &queued), FT_OK);
  EXPECT_EQ(queued, 1u);
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(5));  // long before its time

  start = Steady::now();
  EXPECT_EQ(driver.WaitForQueue(handle, 2, 100, &queued), FT_OK);
  EXPECT_EQ(queued, 1u);
  EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(100));
}

TEST(D2xxDriver, AWaitSleepsOnTheLibrarysSignalForArrivingBytes) {
  D2xxDriver driver(ORVEXA_STANDIN_D2XX);
  const FT_HANDLE handle = OpenStandInBox(driver);
  EXPECT_TRUE(driver.SignalsArrivals(handle));
  ExpectTheWaitEndsWithTheReplyOrItsTime(driver, handle);
  EXPECT_EQ(driver.Close(handle), FT_OK);
  EXPECT_FALSE(driver.SignalsArrivals(handle));
}

// A library that cannot signal: the waits poll the queue instead.
TEST(D2xxDriver, AWaitPollsWhereTheLibraryCannotSignal) {
#ifdef _WIN32
  _putenv_s("ORVEXA_STANDIN_NO_EVENTS", "1");
#else
  setenv("ORVEXA_STANDIN_NO_EVENTS", "1", 1);
#endif
  D2xxDriver driver(ORVEXA_STANDIN_D2XX);
  const FT_HANDLE handle = OpenStandInBox(driver);
#ifdef _WIN32
  _putenv_s("ORVEXA_STANDIN_NO_EVENTS", "");
#else
  unsetenv("ORVEXA_STANDIN_NO_EVENTS");
#endif
  EXPECT_FALSE(driver.SignalsArrivals(handle));
  ExpectTheWaitEndsWithTheReplyOrItsTime(driver, handle);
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
}  // namespace orvexa::ftdi
