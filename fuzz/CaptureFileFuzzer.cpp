// The capture reader on arbitrary file bytes. A file it refuses gives the
// line and what is wrong; a file it reads whole, written back with the
// capture's own writer, reads back the same. Either way nothing crashes, and
// a capture read whole replays into a link (both matchings, on virtual time)
// without crashing or hanging, whatever its calls, statuses and times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWorld.h"
#include "ScratchFolder.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureRecords.h"
#include "capture/ReplayDriver.h"

namespace {

using namespace orvexa;

std::string WrittenBack(const capture::Capture& capture) {
  std::string text = capture::HeaderLine(capture.header);
  for (const capture::DriverCall& call : capture.calls) {
    text += capture::CallLine(call);
  }
  if (capture.end) {
    text += capture::EndLine(*capture.end);
  }
  return text;
}

// What a program does at its start and on a few poll ticks.
void Replay(const capture::Capture& capture, capture::ReplayMatching matching,
            const std::filesystem::path& folder) {
  platform::VirtualClock clock;
  capture::ReplayDriver replay(capture, clock, matching);
  link::SharedState state;
  link::InterfaceLink::UseBoxCharacteristics(state);
  fuzz::SilentDialogs dialogs;
  link::InterfaceLink link(state, replay, clock, dialogs,
                           platform::SettingsBesideExecutable(folder / "orvexa-interface"));
  link.ListDevices(false);
  link.ConnectInterface();
  for (int tick = 0; tick < 4; ++tick) {
    clock.Sleep(50);
    if (link.LinkAlive()) {
      link.ScanBus();
      link.ReadOutputs(5);
    }
  }
  link.WriteRegister(5, 49, 0x1234);
  link.ReadAllRegisters(5);
  link.CloseInterface();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  folder.Empty();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const capture::CaptureReading reading = capture::ParseCapture(text);
  if (!reading.capture) {
    ORVEXA_FUZZ_CHECK(reading.errorLine >= 1, "a refusal names a line");
    ORVEXA_FUZZ_CHECK(
        reading.error.rfind("line " + std::to_string(reading.errorLine) + ": ", 0) == 0,
        "the error starts with its line");
    return 0;
  }
  const capture::CaptureReading again = capture::ParseCapture(WrittenBack(*reading.capture));
  ORVEXA_FUZZ_CHECK(again.capture.has_value(), "a capture written back reads back");
  ORVEXA_FUZZ_CHECK(again.capture->header == reading.capture->header, "the same header");
  ORVEXA_FUZZ_CHECK(again.capture->calls == reading.capture->calls, "the same calls");
  ORVEXA_FUZZ_CHECK(again.capture->end == reading.capture->end, "the same end");

  Replay(*reading.capture, capture::ReplayMatching::Strict, folder.Path());
  Replay(*reading.capture, capture::ReplayMatching::Following, folder.Path());
  return 0;
}
