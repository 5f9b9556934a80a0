/*
 * Drives a simulated FTDI driver the way a program would: list the devices, open one by serial
 * number, set up the link, then write commands and read or wait for replies. Each test begins with
 * a driver holding one plugged box, whose replies arrive by the virtual clock. Reads and queue
 * waits move this clock themselves, so the tick count shows how long a call waited. The statuses
 * tell an unknown handle from one whose box has gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "SimTestHelpers.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::sim {
namespace {

using testing::Bytes;

const Bytes kQuerySupply{'Z', 4, 0};
const Bytes kReadOutputs{'V', 10};

class SimDriverTest : public ::testing::Test {
 protected:
  SimDriverTest() : box_(driver_.AddBox("OX0001")) {
    box_.SetSupply(true);
    box_.AddChip(5);
  }

  FT_HANDLE Open(const char* serial = "OX0001") {
    FT_HANDLE handle = 0;
    EXPECT_EQ(driver_.OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK) << serial;
    return handle;
  }

  // Works in two steps: CreateDeviceInfoList takes the snapshot and gives its size, and
  // GetDeviceInfoList copies it out. There count goes in as the room available and comes back as
  // the number filled, hence the resize.
  std::vector<FT_Device_Info_Node> List() {
    std::uint32_t count = 0;
    EXPECT_EQ(driver_.CreateDeviceInfoList(&count), FT_OK);
    std::vector<FT_Device_Info_Node> nodes(count);
    EXPECT_EQ(driver_.GetDeviceInfoList(nodes.data(), &count), FT_OK);
    nodes.resize(count);
    return nodes;
  }

  FT_STATUS Write(FT_HANDLE handle, const Bytes& bytes, std::uint32_t* written = nullptr) {
    std::uint32_t count = 0;
    const FT_STATUS status =
        driver_.Write(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &count);
    if (written != nullptr) {
      *written = count;
    }
    return status;
  }

  FT_STATUS Read(FT_HANDLE handle, std::uint32_t count, Bytes* bytes) {
    bytes->assign(count, 0);
    std::uint32_t got = 0;
    const FT_STATUS status = driver_.Read(handle, bytes->data(), count, &got);
    // Cuts the buffer to what arrived, so a test can tell a short read by its size even when the
    // status is FT_OK.
    bytes->resize(got);
    return status;
  }

  platform::VirtualClock clock_;
  SimDriver driver_{clock_};
  // Refers to a box held by driver_, which in turn takes clock_. Members are built in the order
  // declared, so these three must keep it.
  VirtualBox& box_;
};

// A field filled to its full width has no ending zero, so the search stops at the width and the
// whole field is then the text.
std::string FieldText(const char* field, std::size_t width) {
  return {field, std::find(field, field + width, '\0')};
}

TEST_F(SimDriverTest, ListShowsThePluggedBoxesAsFtdiDevices) {
  driver_.AddBox("OX0002", "ORVEXA INTERFACE rev 2");
  driver_.AddBox("OX0003").Unplug();

  const auto nodes = List();

  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(FieldText(nodes[0].SerialNumber, 16), "OX0001");
  EXPECT_EQ(FieldText(nodes[0].Description, 64), "Orvexa interface");
  EXPECT_EQ(FieldText(nodes[1].SerialNumber, 16), "OX0002");
  EXPECT_EQ(FieldText(nodes[1].Description, 64), "ORVEXA INTERFACE rev 2");
  for (const auto& node : nodes) {
    EXPECT_EQ(node.Flags, 0u);
    EXPECT_EQ(node.DeviceType, 5u);
    EXPECT_EQ(node.ID, 0x04036001u);
    EXPECT_EQ(node.DeviceHandle, 0u);
    EXPECT_TRUE(std::all_of(node.SerialNumber + 6, node.SerialNumber + 16,
                            [](char c) { return c == '\0'; }));
  }
  EXPECT_NE(nodes[0].LocID, nodes[1].LocID);
}

TEST_F(SimDriverTest, OpenBoxIsListedWithItsHandle) {
  const FT_HANDLE handle = Open();
  ASSERT_NE(handle, 0u);
  const auto nodes = List();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].Flags, 1u);
  EXPECT_EQ(nodes[0].DeviceHandle, handle);
  EXPECT_EQ(driver_.BoxOfHandle(handle), &box_);
}

TEST_F(SimDriverTest, ListFillsAtMostTheRoomGivenFromTheLastSnapshot) {
  std::uint32_t count = 0;
  ASSERT_EQ(driver_.CreateDeviceInfoList(&count), FT_OK);
  ASSERT_EQ(count, 1u);
  driver_.AddBox("OX0002");

  std::vector<FT_Device_Info_Node> nodes(3);
  // A marker in the second entry shows whether the driver writes beyond the entries it reports.
  nodes[1].LocID = 0xDEAD;
  count = 3;
  ASSERT_EQ(driver_.GetDeviceInfoList(nodes.data(), &count), FT_OK);
  EXPECT_EQ(count, 1u) << "the box added after the snapshot is not listed yet";
  EXPECT_EQ(nodes[1].LocID, 0xDEADu);

  ASSERT_EQ(driver_.CreateDeviceInfoList(&count), FT_OK);
  ASSERT_EQ(count, 2u);
  // Gives room for one of two entries: the second must stay untouched even though the snapshot now
  // holds it.
  count = 1;
  ASSERT_EQ(driver_.GetDeviceInfoList(nodes.data(), &count), FT_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(nodes[1].LocID, 0xDEADu);
}

TEST_F(SimDriverTest, TextsThatFillTheirFieldHaveNoZeroAndRawTextsGoVerbatim) {
  // The 18 and 70 characters are cut to the field widths of 16 and 64.
  driver_.AddBox("ABCDEFGHIJKLMNOPQR", std::string(70, 'd'));
  VirtualBox& raw = driver_.AddBox("ignored");
  const std::vector<char> rawSerial{'X', '\xFF', '1'};
  std::vector<char> rawDescription(64, 'e');
  rawDescription[3] = '\xC3';  // not valid UTF-8 on its own
  driver_.SetRawStrings(raw, rawSerial, rawDescription);

  const auto nodes = List();

  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(std::string(nodes[1].SerialNumber, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::string(nodes[1].Description, 64), std::string(64, 'd'));
  // The literal is split because the digit 1 would otherwise be read as part of the hex escape.
  // The explicit length of 4 keeps the zero in the string.
  EXPECT_EQ(std::string(nodes[2].SerialNumber, 4), std::string("X\xFF"
                                                               "1\0",
                                                               4));
  EXPECT_EQ(std::vector<char>(nodes[2].Description, nodes[2].Description + 64), rawDescription);

  // The program opens by the text it read out of the field.
  EXPECT_NE(Open("ABCDEFGHIJKLMNOP"), 0u);
  EXPECT_NE(Open("X\xFF"
                 "1"),
            0u);
}

// An unknown, an unplugged and a wrongly cased serial number look the same to the caller, while a
// box already open gives FT_DEVICE_NOT_OPENED. The failed opens leave handle at 0.
TEST_F(SimDriverTest, OpenExFindsOnlyAPluggedBoxThatIsNotOpenYet) {
  driver_.AddBox("OX0003").Unplug();
  FT_HANDLE handle = 0;
  EXPECT_EQ(driver_.OpenEx("NOPE", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(driver_.OpenEx("OX0003", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(driver_.OpenEx("ox0001", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(driver_.OpenEx("OX0001", 2, &handle), FT_INVALID_PARAMETER);
  EXPECT_EQ(handle, 0u);

  const FT_HANDLE first = Open();
  EXPECT_EQ(driver_.OpenEx("OX0001", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_OPENED);
  driver_.AddBox("OX0002");
  const FT_HANDLE second = Open("OX0002");
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
}

using HandleCall = std::pair<FtCall, std::function<FT_STATUS(SimDriver&, FT_HANDLE)>>;

// Lets a test put one handle through many driver functions. Close is tested apart, since it
// succeeds on a handle whose box has gone. buffer and count are static so that the lambdas can use
// them without a capture and still find them after this function has returned. The read asks for 0
// bytes so that it has nothing to wait for.
std::vector<HandleCall> HandleCalls() {
  static std::uint8_t buffer[8];
  static std::uint32_t count;
  return {
      {FtCall::SetLatencyTimer, [](SimDriver& d, FT_HANDLE h) { return d.SetLatencyTimer(h, 16); }},
      {FtCall::SetBitMode, [](SimDriver& d, FT_HANDLE h) { return d.SetBitMode(h, 0, 0); }},
      {FtCall::SetDataCharacteristics,
       [](SimDriver& d, FT_HANDLE h) { return d.SetDataCharacteristics(h, 8, 2, 0); }},
      {FtCall::SetBaudRate, [](SimDriver& d, FT_HANDLE h) { return d.SetBaudRate(h, 250000); }},
      {FtCall::SetTimeouts, [](SimDriver& d, FT_HANDLE h) { return d.SetTimeouts(h, 2000, 2000); }},
      {FtCall::GetQueueStatus,
       [](SimDriver& d, FT_HANDLE h) { return d.GetQueueStatus(h, &count); }},
      {FtCall::Read, [](SimDriver& d, FT_HANDLE h) { return d.Read(h, buffer, 0, &count); }},
      {FtCall::Write, [](SimDriver& d, FT_HANDLE h) { return d.Write(h, buffer, 1, &count); }},
      {FtCall::Purge, [](SimDriver& d, FT_HANDLE h) { return d.Purge(h, FT_PURGE_RX); }},
  };
}

// An unplug ends the handle, not the box: once plugged in again the box can be opened, but the old
// handle keeps failing with FT_IO_ERROR. The driver still knows that handle until it is closed, so
// the first Close succeeds and the second gets FT_INVALID_HANDLE.
TEST_F(SimDriverTest, HandleFromBeforeAnUnplugFailsEveryCallEvenAfterThePlug) {
  const FT_HANDLE old = Open();
  box_.Unplug();
  EXPECT_TRUE(List().empty());
  for (const auto& [call, invoke] : HandleCalls()) {
    EXPECT_EQ(invoke(driver_, old), FT_IO_ERROR) << static_cast<int>(call);
  }

  box_.Plug();
  for (const auto& [call, invoke] : HandleCalls()) {
    EXPECT_EQ(invoke(driver_, old), FT_IO_ERROR) << static_cast<int>(call);
  }
  const auto nodes = List();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].Flags, 0u);
  EXPECT_EQ(nodes[0].DeviceHandle, 0u);

  const FT_HANDLE fresh = Open();
  // old is not closed yet, so the new handle needs a different number or the two could not be told
  // apart.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(driver_.SetBaudRate(fresh, 250000), FT_OK);

  EXPECT_EQ(driver_.Close(old), FT_OK);
  EXPECT_EQ(driver_.Close(old), FT_INVALID_HANDLE);
  EXPECT_EQ(driver_.Close(fresh), FT_OK);
}

// FT_INVALID_HANDLE means that the driver does not know the handle, whereas FT_IO_ERROR in the
// test above means that it does but the box behind it was unplugged.
TEST_F(SimDriverTest, UnknownHandleIsInvalid) {
  for (const FT_HANDLE handle : {FT_HANDLE{0}, FT_HANDLE{0x9999}}) {
    for (const auto& [call, invoke] : HandleCalls()) {
      EXPECT_EQ(invoke(driver_, handle), FT_INVALID_HANDLE) << static_cast<int>(call);
    }
    EXPECT_EQ(driver_.Close(handle), FT_INVALID_HANDLE);
  }
}

TEST_F(SimDriverTest, ReadWaitsOnTheClockUntilTheReplyHasCome) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(driver_.SetTimeouts(handle, 2000, 2000), FT_OK);
  box_.SetReplyLatencyMs(16);
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);

  Bytes reply;
  EXPECT_EQ(Read(handle, 1, &reply), FT_OK);
  EXPECT_EQ(reply, Bytes{1});
  // The clock starts at 0 and the read ends when the byte arrives, at 16 ms, not at the time-out
  // of 2000.
  EXPECT_EQ(clock_.TickCount(), 16u);
}

TEST_F(SimDriverTest, ReadReturnsTheShortCountWhenTheTimeOutPasses) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(driver_.SetTimeouts(handle, 2000, 2000), FT_OK);
  box_.Faults().replyFault = ReplyFault::Truncate;
  ASSERT_EQ(Write(handle, kReadOutputs), FT_OK);

  Bytes reply;
  // Seven of eight bytes after the full 2000 ms is still FT_OK, so a caller must check the count.
  // The next read finds nothing and waits another 2000, to 4000.
  EXPECT_EQ(Read(handle, 8, &reply), FT_OK);
  EXPECT_EQ(reply.size(), 7u);
  EXPECT_EQ(clock_.TickCount(), 2000u);

  EXPECT_EQ(Read(handle, 2, &reply), FT_OK);
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(clock_.TickCount(), 4000u);
}

TEST_F(SimDriverTest, WithoutATimeOutReadWaitsOnlyWhileBytesAreOnTheirWay) {
  const FT_HANDLE handle = Open();
  box_.Faults().replyFault = ReplyFault::Delay;
  box_.Faults().replyFaultCount = 1;
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);

  Bytes reply;
  // No time-out was set, so the read follows the delayed reply all the way. With nothing more
  // coming, the second read returns empty at once; waiting on would hang the test.
  EXPECT_EQ(Read(handle, 1, &reply), FT_OK);
  EXPECT_EQ(reply, Bytes{1});
  EXPECT_EQ(clock_.TickCount(), 1 + kReplyDelayFaultMs);

  EXPECT_EQ(Read(handle, 1, &reply), FT_OK);
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(clock_.TickCount(), 1 + kReplyDelayFaultMs);
}

TEST_F(SimDriverTest, ReadOfNothingOnlyChecksTheDevice) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(driver_.SetTimeouts(handle, 2000, 2000), FT_OK);
  Bytes reply;
  EXPECT_EQ(Read(handle, 0, &reply), FT_OK);
  EXPECT_EQ(clock_.TickCount(), 0u);
  box_.Unplug();
  EXPECT_EQ(Read(handle, 0, &reply), FT_IO_ERROR);
}

TEST_F(SimDriverTest, ReadFailsWhenTheBoxIsUnpluggedWhileItWaits) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(driver_.SetTimeouts(handle, 2000, 2000), FT_OK);
  box_.Faults().unplugDuringNextReply = true;
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);

  Bytes reply;
  EXPECT_EQ(Read(handle, 1, &reply), FT_IO_ERROR);
  // The unplug comes at the ordinary reply time of 1 ms and ends the wait there, long before the
  // time-out.
  EXPECT_EQ(clock_.TickCount(), 1u);
  std::uint32_t queued = 0;
  EXPECT_EQ(driver_.GetQueueStatus(handle, &queued), FT_IO_ERROR);
}

TEST_F(SimDriverTest, QueueStatusAnswersAtOnce) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);
  // Starts at a value the queue does not hold, so the 0 below proves that the driver wrote it.
  std::uint32_t queued = 99;
  EXPECT_EQ(driver_.GetQueueStatus(handle, &queued), FT_OK);
  EXPECT_EQ(queued, 0u);
  EXPECT_EQ(clock_.TickCount(), 0u);
  clock_.AdvanceMs(1);
  EXPECT_EQ(driver_.GetQueueStatus(handle, &queued), FT_OK);
  EXPECT_EQ(queued, 1u);
}

// The wait moves the virtual clock straight to the arrival of the bytes it
// waits for, past earlier arrivals of too few, or to the end of its time.
TEST_F(SimDriverTest, WaitForQueueSleepsUntilTheBytesArriveOrItsTimeIsUp) {
  const FT_HANDLE handle = Open();
  box_.SetReplyLatencyMs(17);
  ASSERT_EQ(Write(handle, kReadOutputs), FT_OK);
  std::uint32_t queued = 99;
  EXPECT_EQ(driver_.WaitForQueue(handle, 8, 1000, &queued), FT_OK);
  EXPECT_EQ(queued, 8u);
  EXPECT_EQ(clock_.TickCount(), 17u);

  // Already there: no time passes.
  EXPECT_EQ(driver_.WaitForQueue(handle, 8, 1000, &queued), FT_OK);
  EXPECT_EQ(clock_.TickCount(), 17u);

  // Two bytes wait, a third never comes.
  Bytes reply;
  ASSERT_EQ(Read(handle, 8, &reply), FT_OK);
  box_.InjectStaleBytes({1, 2});
  // Starts at 17 and uses up its 20 ms, so it ends at 37. The status is FT_OK although a byte is
  // lacking, so a caller has to compare queued with what it asked for.
  EXPECT_EQ(driver_.WaitForQueue(handle, 3, 20, &queued), FT_OK);
  EXPECT_EQ(queued, 2u);
  EXPECT_EQ(clock_.TickCount(), 37u);

  // A time of 0 only looks.
  EXPECT_EQ(driver_.WaitForQueue(handle, 3, 0, &queued), FT_OK);
  EXPECT_EQ(clock_.TickCount(), 37u);
}

TEST_F(SimDriverTest, WaitForQueueFailsWhenTheBoxGoesWhileItWaits) {
  const FT_HANDLE handle = Open();
  box_.SetReplyLatencyMs(30);
  box_.Faults().unplugDuringNextReply = true;
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);
  std::uint32_t queued = 0;
  // Ends at the unplug at 30 ms and not at its limit, and with an error, where merely running out
  // of time gives FT_OK.
  EXPECT_EQ(driver_.WaitForQueue(handle, 1, 1000, &queued), FT_IO_ERROR);
  EXPECT_EQ(clock_.TickCount(), 30u);
}

TEST_F(SimDriverTest, ShortWriteLimitCutsEachWrite) {
  const FT_HANDLE handle = Open();
  box_.Faults().shortWriteLimit = 2;
  std::uint32_t written = 0;
  // A cut write is still FT_OK: the box gets two of the three bytes, and the caller learns that
  // from written alone.
  EXPECT_EQ(Write(handle, kQuerySupply, &written), FT_OK);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(box_.SentBytes(), (Bytes{'Z', 4}));
}

TEST_F(SimDriverTest, PurgeOfTheReceiveSideDropsArrivedAndComingBytes) {
  const FT_HANDLE handle = Open();
  box_.InjectStaleBytes({1, 2});
  ASSERT_EQ(Write(handle, kQuerySupply), FT_OK);
  std::uint32_t queued = 0;

  // The two stale bytes have arrived and the reply to the query is still to come. Purging the
  // transmit side must leave the arrived bytes in the queue.
  EXPECT_EQ(driver_.Purge(handle, FT_PURGE_TX), FT_OK);
  ASSERT_EQ(driver_.GetQueueStatus(handle, &queued), FT_OK);
  EXPECT_EQ(queued, 2u);

  EXPECT_EQ(driver_.Purge(handle, FT_PURGE_RX), FT_OK);
  // Goes past the reply's due time to show that the purge dropped it too, not just the bytes
  // already there.
  clock_.AdvanceMs(10);
  ASSERT_EQ(driver_.GetQueueStatus(handle, &queued), FT_OK);
  EXPECT_EQ(queued, 0u);
}

TEST_F(SimDriverTest, ForcedStatusReplacesTheCallAndIsCounted) {
  const FT_HANDLE handle = Open();
  // The forced status answers the next two calls, and the box sees none of their bytes. The third
  // call goes through, and CallCount includes all three.
  driver_.ForceStatus(FtCall::Write, FT_IO_ERROR, 2);
  EXPECT_EQ(Write(handle, kQuerySupply), FT_IO_ERROR);
  EXPECT_EQ(Write(handle, kQuerySupply), FT_IO_ERROR);
  EXPECT_TRUE(box_.SentBytes().empty());
  EXPECT_EQ(Write(handle, kQuerySupply), FT_OK);
  EXPECT_EQ(driver_.CallCount(FtCall::Write), 3);
  EXPECT_EQ(driver_.CallCount(FtCall::Read), 0);

  driver_.Close(handle);
  // A count of -1 lasts until ClearForcedStatuses. The box is not opened meanwhile, as its Flags
  // of 0 show.
  driver_.ForceStatus(FtCall::OpenEx, FT_DEVICE_NOT_FOUND, -1);
  FT_HANDLE again = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(driver_.OpenEx("OX0001", FT_OPEN_BY_SERIAL_NUMBER, &again), FT_DEVICE_NOT_FOUND);
  }
  EXPECT_EQ(List()[0].Flags, 0u);
  driver_.ClearForcedStatuses();
  EXPECT_NE(Open(), 0u);
}

TEST_F(SimDriverTest, HandleKeepsTheLinkSettingsItWasGiven) {
  const FT_HANDLE handle = Open();
  ASSERT_EQ(driver_.SetLatencyTimer(handle, 2), FT_OK);
  ASSERT_EQ(driver_.SetBitMode(handle, 0xFF, 0x40), FT_OK);
  ASSERT_EQ(driver_.SetDataCharacteristics(handle, 7, 2, 1), FT_OK);
  ASSERT_EQ(driver_.SetBaudRate(handle, 250000), FT_OK);
  // The two time-outs differ so that swapping the read and write values would show.
  ASSERT_EQ(driver_.SetTimeouts(handle, 2000, 1500), FT_OK);

  const SimDriver::LinkSettings* settings = driver_.SettingsOfHandle(handle);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->latencyMs, 2);
  EXPECT_EQ(settings->bitMask, 0xFF);
  EXPECT_EQ(settings->bitMode, 0x40);
  EXPECT_EQ(settings->wordLength, 7);
  EXPECT_EQ(settings->stopBits, 2);
  EXPECT_EQ(settings->parity, 1);
  EXPECT_EQ(settings->baudRate, 250000u);
  EXPECT_EQ(settings->readTimeoutMs, 2000u);
  EXPECT_EQ(settings->writeTimeoutMs, 1500u);
  // A number that is not an open handle gives null, so a caller must check before reading the
  // fields.
  EXPECT_EQ(driver_.SettingsOfHandle(handle + 1), nullptr);
}

}  // namespace
}  // namespace orvexa::sim
