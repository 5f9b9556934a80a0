#pragma once

#include <cstdint>
#include <functional>

#include "ftdi/ForwardingDriver.h"
#include "sim/SimDriver.h"

namespace orvexa::testing {

// The virtual box's driver with hooks on the register writes: the box
// refuses exactly the writes a test picks, so that one write in the middle of
// a sequence fails while those before and after it go through; and a test
// can change the chip right after a write it took.
class WriteHookDriver final : public ftdi::ForwardingDriver {
 public:
  explicit WriteHookDriver(sim::SimDriver& inner) : ftdi::ForwardingDriver(inner), sim_(inner) {}

  // Asked before each register write is sent; true makes the box answer 0.
  std::function<bool(std::uint8_t reg, std::uint16_t value)> refuse;
  // Run after the box has taken a register write.
  std::function<void(std::uint8_t reg, std::uint16_t value)> afterWrite;

  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    sim::VirtualBox* box = sim_.BoxOfHandle(handle);
    const bool registerWrite =
        box != nullptr && toWrite == 5 && bytes[0] == 'Y' && (bytes[1] & 1) == 0;
    const std::uint8_t reg = registerWrite ? bytes[2] : 0;
    const auto value = static_cast<std::uint16_t>(registerWrite ? bytes[3] << 8 | bytes[4] : 0);
    const bool refused = registerWrite && refuse && refuse(reg, value);
    const bool before = box != nullptr && box->Faults().refuseWrites;
    if (refused) {
      box->Faults().refuseWrites = true;
    }
    const FT_STATUS status = ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
    if (refused) {
      box->Faults().refuseWrites = before;
    }
    if (registerWrite && afterWrite) {
      afterWrite(reg, value);
    }
    return status;
  }

 private:
  sim::SimDriver& sim_;
};

}  // namespace orvexa::testing
