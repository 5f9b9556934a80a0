// A stand-in for the FTDI vendor's D2XX library, built for tests only: the
// thirteen calls the program uses, with the vendor's C interface, over one
// virtual interface box with one chip at address 0. The program under test
// loads it as it would load the vendor's library.
//
// Environment:
//   ORVEXA_STANDIN_SERIAL  the box's serial number (default "OXSTAND01")
//   ORVEXA_STANDIN_WIRE    a file to which each call that reaches the box is
//                          appended as one line: "open <serial>",
//                          "write <tick ms> <byte> <byte> ...", "close"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "D2xxAbi.h"
#include "SimDriver.h"
#include "SteadyClock.h"

#ifdef _WIN32
#define ORVEXA_STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVEXA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace orvexa {
namespace {

using d2xx::Dword;
using d2xx::Status;

class StandIn {
 public:
  StandIn() : driver_(clock_) {
    const char* serial = std::getenv("ORVEXA_STANDIN_SERIAL");
    sim::VirtualBox& box = driver_.AddBox(serial != nullptr ? serial : "OXSTAND01");
    box.SetReplyLatencyMs(2);
    sim::VirtualChip& chip = box.AddChip(0);
    chip.SetMagnet({.angleDegrees = 30.0, .speedHz = 0.5, .agcGain = 9});
    if (const char* wire = std::getenv("ORVEXA_STANDIN_WIRE")) {
      wire_ = std::fopen(wire, "a");
    }
  }
  ~StandIn() {
    if (wire_ != nullptr) {
      std::fclose(wire_);
    }
  }

  sim::SimDriver& Driver() { return driver_; }
  std::uint32_t Tick() { return clock_.TickCount(); }

  // Each line reaches the file at once, so a test can read it while the
  // program runs and after it was killed.
  void Record(const std::string& line) {
    if (wire_ != nullptr) {
      std::fputs((line + "\n").c_str(), wire_);
      std::fflush(wire_);
    }
  }

  Dword listed = 0;

 private:
  SteadyClock clock_;
  sim::SimDriver driver_;
  std::FILE* wire_ = nullptr;
};

StandIn& Instance() {
  static StandIn standIn;
  return standIn;
}

FT_HANDLE Ours(d2xx::Handle handle) {
  return reinterpret_cast<FT_HANDLE>(handle);
}

}  // namespace
}  // namespace orvexa

using namespace orvexa;

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_CreateDeviceInfoList(Dword* numDevs) {
  const Status status = Instance().Driver().CreateDeviceInfoList(numDevs);
  Instance().listed = status == FT_OK ? *numDevs : 0;
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_GetDeviceInfoList(d2xx::DeviceListInfoNode* dest,
                                                                   Dword* numDevs) {
  // Like the vendor's: the whole list built last, whatever *numDevs said.
  std::vector<FT_Device_Info_Node> nodes(Instance().listed);
  Dword filled = Instance().listed;
  const Status status = Instance().Driver().GetDeviceInfoList(nodes.data(), &filled);
  for (Dword i = 0; i < filled; ++i) {
    d2xx::DeviceListInfoNode& vendor = dest[i];
    vendor.Flags = nodes[i].Flags;
    vendor.Type = nodes[i].DeviceType;
    vendor.ID = nodes[i].ID;
    vendor.LocId = nodes[i].LocID;
    std::copy_n(nodes[i].SerialNumber, sizeof vendor.SerialNumber, vendor.SerialNumber);
    std::copy_n(nodes[i].Description, sizeof vendor.Description, vendor.Description);
    vendor.ftHandle = reinterpret_cast<d2xx::Handle>(nodes[i].DeviceHandle);
  }
  *numDevs = filled;
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_OpenEx(void* arg, Dword flags,
                                                        d2xx::Handle* handle) {
  FT_HANDLE opened = 0;
  const Status status = Instance().Driver().OpenEx(static_cast<const char*>(arg), flags, &opened);
  if (status == FT_OK) {
    *handle = reinterpret_cast<d2xx::Handle>(opened);
    Instance().Record(std::string("open ") + static_cast<const char*>(arg));
  }
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetLatencyTimer(d2xx::Handle handle,
                                                                 unsigned char timer) {
  return Instance().Driver().SetLatencyTimer(Ours(handle), timer);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetBitMode(d2xx::Handle handle, unsigned char mask,
                                                            unsigned char mode) {
  return Instance().Driver().SetBitMode(Ours(handle), mask, mode);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetDataCharacteristics(d2xx::Handle handle,
                                                                        unsigned char wordLength,
                                                                        unsigned char stopBits,
                                                                        unsigned char parity) {
  return Instance().Driver().SetDataCharacteristics(Ours(handle), wordLength, stopBits, parity);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetBaudRate(d2xx::Handle handle, Dword baudRate) {
  return Instance().Driver().SetBaudRate(Ours(handle), baudRate);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetTimeouts(d2xx::Handle handle, Dword readMs,
                                                             Dword writeMs) {
  return Instance().Driver().SetTimeouts(Ours(handle), readMs, writeMs);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_GetQueueStatus(d2xx::Handle handle,
                                                                Dword* rxBytes) {
  return Instance().Driver().GetQueueStatus(Ours(handle), rxBytes);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Read(d2xx::Handle handle, void* buffer,
                                                      Dword toRead, Dword* bytesRead) {
  return Instance().Driver().Read(Ours(handle), buffer, toRead, bytesRead);
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Write(d2xx::Handle handle, void* buffer,
                                                       Dword toWrite, Dword* bytesWritten) {
  const Status status = Instance().Driver().Write(Ours(handle), buffer, toWrite, bytesWritten);
  if (status == FT_OK) {
    std::string line = "write " + std::to_string(Instance().Tick());
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (Dword i = 0; i < *bytesWritten; ++i) {
      line += " " + std::to_string(bytes[i]);
    }
    Instance().Record(line);
  }
  return status;
}

// The incomplete stand-in lacks this one call, as an old or broken library
// might.
#ifndef ORVEXA_STANDIN_WITHOUT_PURGE
ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Purge(d2xx::Handle handle, Dword mask) {
  return Instance().Driver().Purge(Ours(handle), mask);
}
#endif

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Close(d2xx::Handle handle) {
  const Status status = Instance().Driver().Close(Ours(handle));
  Instance().Record("close");
  return status;
}
