// What a capture of a bench session holds, and that the reader gives it back
// whole; and that capturing changes nothing the program sees.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaptureFixture.h"
#include "capture/CallComparison.h"
#include "capture/CaptureRecords.h"

namespace orvexa::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the capture file of a scripted bench session against two independent records of it: the
// observations the program made after each step (captured_) and the bytes the virtual box received
// (wire_). SetUp() makes a new capture for each test, which then reads the file back and picks out
// calls by kind. The last test uses no fixture; it runs the session with and without capturing and
// compares the two.
class CaptureFileTest : public CaptureFixture {
 protected:
  // MakeCapture() uses ASSERT_EQ, which only returns from that function; GoogleTest skips the test
  // body when SetUp() has had a fatal failure.
  void SetUp() override { MakeCapture(); }

  // The captured calls of a kind.
  std::vector<DriverCall> CallsOf(const Capture& capture, CallKind kind) const {
    // Returns copies, so callers may pass the temporary from ReadBack() and keep the result after
    // it is gone.
    std::vector<DriverCall> calls;
    std::copy_if(capture.calls.begin(), capture.calls.end(), std::back_inserter(calls),
                 [kind](const DriverCall& call) { return call.kind == kind; });
    return calls;
  }
};

TEST_F(CaptureFileTest, TheReaderGivesBackEveryLineAsItWasWritten) {
  const Capture capture = ReadBack();
  EXPECT_EQ(capture.header, TestHeader());
  ASSERT_TRUE(capture.end.has_value());
  EXPECT_EQ(capture.end->reason, EndReason::Closed);
  // Writing the parsed values out again and comparing with the raw file shows up any field the
  // reader drops or alters, without naming each field.
  std::string written = HeaderLine(capture.header);
  for (const DriverCall& call : capture.calls) {
    written += CallLine(call);
  }
  written += EndLine(*capture.end);
  EXPECT_EQ(written, FileText());
  EXPECT_GE(capture.end->atUs, capture.calls.back().EndUs());
}

TEST_F(CaptureFileTest, TheWritesHoldEveryByteThatWentOverTheWire) {
  Bytes sent;
  for (const DriverCall& write : CallsOf(ReadBack(), CallKind::Write)) {
    // Only what the driver accepted counts: a failed write adds nothing, and a successful one adds
    // its first count bytes, not all it was asked to send.
    if (write.status == FT_OK) {
      sent.insert(sent.end(), write.bytes.begin(), write.bytes.begin() + write.count);
    }
  }
  EXPECT_EQ(sent, wire_);
}

TEST_F(CaptureFileTest, AReadoutHoldsItsRequestItsReplyAndItsTimes) {
  const Capture capture = ReadBack();
  const auto request =
      std::find_if(capture.calls.begin(), capture.calls.end(), [](const DriverCall& call) {
        // 10 is the session's chip address 5 doubled.
        return call.kind == CallKind::Write && call.bytes == Bytes{'V', 10};
      });
  // Covers both a request that was not found, where the distance is 0, and the two calls after it
  // that are indexed below.
  ASSERT_GE(capture.calls.end() - request, 3);
  const DriverCall& wait = request[1];
  const DriverCall& read = request[2];
  EXPECT_EQ(request->count, 2u);
  EXPECT_EQ(CallText(wait), "WaitForQueue(handle 4096, 8 bytes, 21 ms)");
  EXPECT_EQ(wait.count, 8u);
  // The virtual box answers after 1 ms, and the capture's clock is exact.
  EXPECT_EQ(wait.durationUs, 1000);
  // Virtual time does not pass between the calls, so the wait starts exactly when the write ended.
  EXPECT_EQ(wait.startUs, request->EndUs());
  EXPECT_EQ(CallText(read), "Read(handle 4096, 8 bytes)");
  // Entry 0 is the "connect" step. Checking the name keeps the comparison on the right readout if
  // steps are added to the session.
  ASSERT_EQ(captured_[1].step, "readout 0");
  Bytes outputs;
  // Four registers of two bytes, high byte first, make up the 8 bytes of the reply: 0x1234 would
  // be 12 34.
  for (std::size_t reg = 32; reg < 36; ++reg) {
    outputs.push_back(static_cast<std::uint8_t>(captured_[1].registers[reg] >> 8));
    outputs.push_back(static_cast<std::uint8_t>(captured_[1].registers[reg] & 0xFF));
  }
  EXPECT_EQ(read.bytes, outputs);
}

TEST_F(CaptureFileTest, ALostReplyIsAWaitThatTimedOut) {
  std::vector<DriverCall> waits = CallsOf(ReadBack(), CallKind::WaitForQueue);
  // The dropped reply comes before the unplug in the session, so the first wait that got nothing
  // is the one meant here.
  const auto lost = std::find_if(waits.begin(), waits.end(),
                                 [](const DriverCall& wait) { return wait.count == 0; });
  ASSERT_NE(lost, waits.end());
  // Running out of time is not an error to the driver; only the count of 0 tells this wait from an
  // answered one.
  EXPECT_EQ(lost->status, FT_OK);
  EXPECT_EQ(lost->asked, 8u);
  // The 20 ms window, its last millisecond included.
  EXPECT_EQ(lost->durationUs, 21000);
}

TEST_F(CaptureFileTest, TheUnplugAndReplugAreInTheListsAndStatuses) {
  const Capture capture = ReadBack();
  std::vector<std::uint32_t> listed;
  for (const DriverCall& list : CallsOf(capture, CallKind::CreateDeviceInfoList)) {
    listed.push_back(list.count);
  }
  // One entry for each ListDevices() call in the session: at the start, after the unplug and after
  // the replug.
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{1, 0, 1}));
  const std::vector<DriverCall> probes = CallsOf(capture, CallKind::Read);
  EXPECT_TRUE(std::any_of(probes.begin(), probes.end(), [](const DriverCall& read) {
    // A read of 0 bytes can fetch nothing, so its status is the only thing it tells: here, that
    // the box is gone.
    return read.asked == 0 && read.status == FT_IO_ERROR && read.bytes.empty();
  }));
  const std::vector<DriverCall> opens = CallsOf(capture, CallKind::OpenEx);
  ASSERT_EQ(opens.size(), 2u);
  for (std::size_t i = 0; i < opens.size(); ++i) {
    EXPECT_EQ(CallText(opens[i]), "OpenEx(\"ORX001\", flags 1)");
    // The reconnect gets a new handle, 4097, so calls before and after the replug can be told
    // apart.
    EXPECT_EQ(opens[i].handle, 4096 + i);
    EXPECT_EQ(opens[i].openedDescription, "Orvexa interface");
    EXPECT_EQ(opens[i].openedLocation, 0x1011u);
  }
  const std::optional<CapturedBox> box = FirstOpenedBox(capture.calls);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->serialNumber, "ORX001");
}

TEST_F(CaptureFileTest, TheSetUpAndTheRegisterWriteAreThere) {
  const Capture capture = ReadBack();
  std::vector<std::string> setUp;
  for (const DriverCall& call : capture.calls) {
    // Keeps the requests on the first handle. The second connection would repeat the set-up under
    // handle 4097, and opens, lists and writes are checked elsewhere. The comparison below also
    // fixes the order of the calls.
    if (call.kind != CallKind::OpenEx && IsRequest(call.kind) && call.kind != CallKind::Write &&
        call.kind != CallKind::CreateDeviceInfoList && call.handle == 4096) {
      setUp.push_back(CallText(call));
    }
  }
  EXPECT_EQ(setUp, (std::vector<std::string>{
                       "SetLatencyTimer(handle 4096, ms 16)",
                       "SetBitMode(handle 4096, mask 0, mode 0)",
                       "SetDataCharacteristics(handle 4096, word_length 8, stop_bits 2, parity 0)",
                       "SetBaudRate(handle 4096, baud 250000)",
                       "SetTimeouts(handle 4096, read_ms 2000, write_ms 2000)",
                       "Close(handle 4096)",
                   }));
  const std::vector<DriverCall> writes = CallsOf(capture, CallKind::Write);
  EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const DriverCall& write) {
    // Register 49 and the value 0x0123, high byte first.
    return write.bytes == Bytes{'Y', 10, 49, 0x01, 0x23} && write.count == 5;
  }));
}

TEST(CaptureTransparencyTest, CapturingChangesNothingTheProgramSees) {
  // Each run builds its own clock, box and settings folder, so nothing carries over and the order
  // of the two runs does not matter.
  const auto run = [](bool capturing, std::vector<std::uint8_t>* wire) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (testing::TestFolderName() + (capturing ? "-on" : "-off"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::VirtualClock clock(1000);
    sim::SimDriver sim(clock);
    AddBenchBox(sim);
    // The program goes through the CaptureDriver in both runs; only Start() differs.
    CaptureDriver capture(sim, clock);
    if (capturing) {
      // ASSERT_EQ cannot be used here, since it returns without a value and this lambda returns
      // one.
      EXPECT_EQ(
          capture.Start(
              {folder / "c.jsonl", TestHeader(), CaptureSettings::kDefaultSizeLimitBytes, {}}),
          "");
    }
    ProgramLink program(capture, clock, folder);
    BenchSession session;
    session.bench = BenchOf(*sim.Boxes().front());
    std::vector<Observation> seen = session.Run(program, clock);
    capture.Stop();
    *wire = sim.Boxes().front()->SentBytes();
    // The session notes nothing after closing the link, so this entry catches any time that
    // closing took in one run and not in the other.
    Observation end;
    end.step = "end";
    end.tick = clock.TickCount();
    seen.push_back(end);
    std::filesystem::remove_all(folder);
    return seen;
  };
  std::vector<std::uint8_t> plainWire;
  std::vector<std::uint8_t> capturedWire;
  EXPECT_EQ(run(true, &capturedWire), run(false, &plainWire));
  EXPECT_EQ(capturedWire, plainWire);
}

}  // namespace
}  // namespace orvexa::capture
