/*
 * Drives a ReceiveQueue directly, with no chip or driver behind it. Bytes go in through Append,
 * from the test's own thread or a second one standing in for a device reader, and come out through
 * Take or are only counted by WaitFor. The cases cover what ends a wait: enough bytes, the
 * time-out or a reported failure. Those meant to end early use a one-minute time-out, so a missed
 * wake-up shows as a very long run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ftdi/ReceiveQueue.h"

namespace orvexa::ftdi {
namespace {

// Long enough that a wait ending early shows it did not end by its time-out.
constexpr std::uint32_t kNoTimeOutInSight = 60000;

const std::vector<std::uint8_t> kReply = {0x12, 0x34, 0x56};

TEST(ReceiveQueue, AReadOfWhatIsThereReturnsAtOnceWithIt) {
  ReceiveQueue queue;
  queue.Append(kReply.data(), kReply.size());
  EXPECT_EQ(queue.Size(), 3u);

  std::uint8_t buffer[2] = {};
  EXPECT_EQ(queue.Take(buffer, 2, kNoTimeOutInSight), 2u);
  EXPECT_EQ(buffer[0], 0x12);
  EXPECT_EQ(buffer[1], 0x34);
  EXPECT_EQ(queue.Size(), 1u);
}

TEST(ReceiveQueue, AReadWaitsForBytesThatArriveLater) {
  ReceiveQueue queue;
  std::thread reader([&queue] {
    for (const std::uint8_t byte : kReply) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      queue.Append(&byte, 1);
    }
  });
  std::uint8_t buffer[3] = {};
  EXPECT_EQ(queue.Take(buffer, 3, kNoTimeOutInSight), 3u);
  // The check above is an EXPECT because an ASSERT would return before this join, and destroying a
  // joinable thread ends the process.
  reader.join();
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 3), kReply);
}

TEST(ReceiveQueue, AWaitSleepsUntilTheCountIsThereNotJustTheFirstBytes) {
  ReceiveQueue queue;
  std::thread reader([&queue] {
    for (const std::uint8_t byte : kReply) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      queue.Append(&byte, 1);
    }
  });
  // The bytes come about 5 ms apart, so a wait that returned on the first one would give 1 here.
  EXPECT_EQ(queue.WaitFor(3, kNoTimeOutInSight), 3u);
  reader.join();
  EXPECT_EQ(queue.Size(), 3u);  // a wait takes nothing
}

TEST(ReceiveQueue, ATimeOutOfZeroLooksOnceAndNeverWaits) {
  ReceiveQueue queue;
  std::uint8_t buffer[2] = {};
  EXPECT_EQ(queue.WaitFor(1, 0), 0u);
  EXPECT_EQ(queue.Take(buffer, 2, 0), 0u);
  queue.Append(kReply.data(), 1);
  // One byte of the two asked for is reported as 1, not 0, and stays for the Take below.
  EXPECT_EQ(queue.WaitFor(2, 0), 1u);
  EXPECT_EQ(queue.Take(buffer, 2, 0), 1u);
}

TEST(ReceiveQueue, AReadReturnsAShortCountWhenItsTimeOutPasses) {
  ReceiveQueue queue;
  queue.Append(kReply.data(), 1);
  std::uint8_t buffer[2] = {};
  EXPECT_EQ(queue.Take(buffer, 2, 20), 1u);
  EXPECT_EQ(buffer[0], 0x12);
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(ReceiveQueue, AFailedDeviceEndsAWaitingReadAndStaysFailed) {
  ReceiveQueue queue;
  EXPECT_EQ(queue.Failure(), FT_OK);
  std::thread reader([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.Fail(FT_IO_ERROR);
  });
  std::uint8_t buffer[2] = {};
  // Only the failure can end this read in time.
  EXPECT_EQ(queue.Take(buffer, 2, kNoTimeOutInSight), 0u);
  reader.join();
  EXPECT_EQ(queue.Failure(), FT_IO_ERROR);
}

TEST(ReceiveQueue, ClearDropsWhatWaits) {
  ReceiveQueue queue;
  queue.Append(kReply.data(), kReply.size());
  queue.Clear();
  EXPECT_EQ(queue.Size(), 0u);
  // The third byte, 0x56, differs from the first, 0x12, so a leftover from before Clear would show
  // in the buffer.
  queue.Append(kReply.data() + 2, 1);
  std::uint8_t buffer[1] = {};
  EXPECT_EQ(queue.Take(buffer, 1, kNoTimeOutInSight), 1u);
  EXPECT_EQ(buffer[0], 0x56);
}

}  // namespace
}  // namespace orvexa::ftdi
