// A stand-in for the FTDI vendor's D2XX library, built for tests only: the
// thirteen calls the program uses, with the vendor's C interface, over one
// virtual interface box with one chip at address 0. The program under test
// loads it as it would load the vendor's library.
//
// Like the vendor's library it signals an event when bytes arrive, once
// FT_SetEventNotification asked for it: a Win32 event on Windows, elsewhere
// the library's event handle (a condition variable with its mutex). A thread
// of its own watches the box for that, so every call takes one lock.
//
// Environment:
//   ORVEXA_STANDIN_SERIAL      the box's serial number (default "OXSTAND01")
//   ORVEXA_STANDIN_LATENCY_MS  how long the box takes to answer (default 2)
//   ORVEXA_STANDIN_READOUT_LATENCY_MS
//                              how long it takes to answer a readout ('V'),
//                              when that differs
//   ORVEXA_STANDIN_WRITE_LATENCY_MS
//                              how long it takes to answer a register write
//                              ('Y' with a value), when that differs: a slow
//                              write leaves time to catch a program run in
//                              its middle
//   ORVEXA_STANDIN_NO_EVENTS   when set, FT_SetEventNotification fails, as in
//                              a library that cannot signal
//   ORVEXA_STANDIN_WIRE        a file to which each call that reaches the box
//                              is appended as one line: "open <serial>",
//                              "write <tick ms> <byte> <byte> ...",
//                              "poll <tick ms> <bytes waiting>",
//                              "read <tick ms> <bytes read>" (reads of at
//                              least one byte), "close"
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ftdi/D2xxAbi.h"
#include "platform/SteadyClock.h"
#include "sim/SimDriver.h"

#ifdef _WIN32
#define ORVEXA_STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define ORVEXA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace orvexa {
namespace {

using ftdi::d2xx::Dword;
using ftdi::d2xx::Status;

class StandIn {
 public:
  StandIn() : driver_(clock_) {
    const char* serial = std::getenv("ORVEXA_STANDIN_SERIAL");
    sim::VirtualBox& box = driver_.AddBox(serial != nullptr ? serial : "OXSTAND01");
    latencyMs_ = MillisecondsIn("ORVEXA_STANDIN_LATENCY_MS", 2);
    readoutLatencyMs_ = MillisecondsIn("ORVEXA_STANDIN_READOUT_LATENCY_MS", latencyMs_);
    writeLatencyMs_ = MillisecondsIn("ORVEXA_STANDIN_WRITE_LATENCY_MS", latencyMs_);
    sim::VirtualChip& chip = box.AddChip(0);
    chip.SetMagnet({.angleDegrees = 30.0, .speedHz = 0.5, .agcGain = 9});
    if (const char* wire = std::getenv("ORVEXA_STANDIN_WIRE")) {
      wire_ = std::fopen(wire, "a");
    }
  }
  ~StandIn() {
    if (notifier_.joinable()) {
#ifdef _WIN32
      // Unloading runs this under the loader's lock, which a thread needs to
      // end: joining would never return. A handle was left open; the
      // process ends with the thread.
      notifier_.detach();
#else
      StopWatching();
#endif
    }
    if (wire_ != nullptr) {
      std::fclose(wire_);
    }
  }

  // Runs `call` on the driver with every other call and the watcher kept out.
  template <typename Call>
  Status Locked(Call&& call) {
    Status status = FT_OK;
    {
      std::lock_guard lock(mutex_);
      status = call(driver_);
    }
    // Bytes may be on their way, or gone: the watcher looks again.
    changed_.notify_all();
    return status;
  }

  std::uint32_t Tick() {
    return clock_.TickCount();
  }

  // The box's reply latency for the request `bytes`.
  std::uint32_t LatencyFor(const std::uint8_t* bytes, Dword size) const {
    if (bytes[0] == 'V') {
      return readoutLatencyMs_;
    }
    // A register write: 'Y', the address byte with its read bit clear, the
    // register and the value's two bytes.
    return size == 5 && bytes[0] == 'Y' && (bytes[1] & 1) == 0 ? writeLatencyMs_ : latencyMs_;
  }

  // Each line reaches the file at once, so a test can read it while the
  // program runs and after it was killed.
  void Record(const std::string& line) {
    if (wire_ != nullptr) {
      std::fputs((line + "\n").c_str(), wire_);
      std::fflush(wire_);
    }
  }

  // From now on `parameter` is signalled when bytes arrive on `handle`.
  void Watch(FT_HANDLE handle, void* parameter) {
    {
      std::lock_guard lock(mutex_);
      watched_[handle] = Watched{parameter, 0};
      if (!notifier_.joinable()) {
        notifier_ = std::thread([this] { WatchArrivals(); });
      }
    }
    changed_.notify_all();
  }
  // Once no handle is watched the watcher ends, here rather than when the
  // library is unloaded.
  void Forget(FT_HANDLE handle) {
    bool none = false;
    {
      std::lock_guard lock(mutex_);
      watched_.erase(handle);
      none = watched_.empty();
    }
    if (none && notifier_.joinable()) {
      StopWatching();
    }
  }

  Dword listed = 0;

 private:
  struct Watched {
    void* parameter = nullptr;
    std::size_t seen = 0;  // bytes waiting when last looked
  };

  void StopWatching() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    notifier_.join();
    stopping_ = false;
  }

  static std::uint32_t MillisecondsIn(const char* variable, std::uint32_t otherwise) {
    const char* value = std::getenv(variable);
    return value != nullptr ? static_cast<std::uint32_t>(std::atoi(value)) : otherwise;
  }

  static void Signal(void* parameter) {
#ifdef _WIN32
    SetEvent(static_cast<HANDLE>(parameter));
#else
    auto* event = static_cast<ftdi::d2xx::EventHandle*>(parameter);
    pthread_mutex_lock(&event->eMutex);
    pthread_cond_signal(&event->eCondVar);
    pthread_mutex_unlock(&event->eMutex);
#endif
  }

  void WatchArrivals() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      bool arriving = false;
      std::uint32_t next = 0;
      for (auto& [handle, watched] : watched_) {
        sim::VirtualBox* box = driver_.BoxOfHandle(handle);
        if (box == nullptr) {
          continue;
        }
        const std::size_t waiting = box->Available();
        if (waiting > watched.seen) {
          Signal(watched.parameter);
        }
        watched.seen = waiting;
        std::uint32_t arrival = 0;
        if (box->NextArrival(&arrival) &&
            (!arriving || static_cast<std::int32_t>(arrival - next) < 0)) {
          next = arrival;
          arriving = true;
        }
      }
      if (arriving) {
        const auto left = static_cast<std::int32_t>(next - clock_.TickCount());
        changed_.wait_for(lock, std::chrono::milliseconds(std::max(left, 1)));
      } else {
        changed_.wait(lock);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::map<FT_HANDLE, Watched> watched_;
  std::uint32_t latencyMs_ = 0;
  std::uint32_t readoutLatencyMs_ = 0;
  std::uint32_t writeLatencyMs_ = 0;
  std::thread notifier_;
  platform::SteadyClock clock_;
  sim::SimDriver driver_;
  std::FILE* wire_ = nullptr;
};

StandIn& Instance() {
  static StandIn standIn;
  return standIn;
}

FT_HANDLE Ours(ftdi::d2xx::Handle handle) {
  return reinterpret_cast<FT_HANDLE>(handle);
}

}  // namespace
}  // namespace orvexa

using namespace orvexa;

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_CreateDeviceInfoList(Dword* numDevs) {
  const Status status =
      Instance().Locked([&](sim::SimDriver& d) { return d.CreateDeviceInfoList(numDevs); });
  Instance().listed = status == FT_OK ? *numDevs : 0;
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL
FT_GetDeviceInfoList(ftdi::d2xx::DeviceListInfoNode* dest, Dword* numDevs) {
  // Like the vendor's: the whole list built last, whatever *numDevs said.
  std::vector<FT_Device_Info_Node> nodes(Instance().listed);
  Dword filled = Instance().listed;
  const Status status = Instance().Locked(
      [&](sim::SimDriver& d) { return d.GetDeviceInfoList(nodes.data(), &filled); });
  for (Dword i = 0; i < filled; ++i) {
    ftdi::d2xx::DeviceListInfoNode& vendor = dest[i];
    vendor.Flags = nodes[i].Flags;
    vendor.Type = nodes[i].DeviceType;
    vendor.ID = nodes[i].ID;
    vendor.LocId = nodes[i].LocID;
    std::copy_n(nodes[i].SerialNumber, sizeof vendor.SerialNumber, vendor.SerialNumber);
    std::copy_n(nodes[i].Description, sizeof vendor.Description, vendor.Description);
    vendor.ftHandle = reinterpret_cast<ftdi::d2xx::Handle>(nodes[i].DeviceHandle);
  }
  *numDevs = filled;
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_OpenEx(void* arg, Dword flags,
                                                        ftdi::d2xx::Handle* handle) {
  FT_HANDLE opened = 0;
  const Status status = Instance().Locked(
      [&](sim::SimDriver& d) { return d.OpenEx(static_cast<const char*>(arg), flags, &opened); });
  if (status == FT_OK) {
    *handle = reinterpret_cast<ftdi::d2xx::Handle>(opened);
    Instance().Record(std::string("open ") + static_cast<const char*>(arg));
  }
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetLatencyTimer(ftdi::d2xx::Handle handle,
                                                                 unsigned char timer) {
  return Instance().Locked(
      [&](sim::SimDriver& d) { return d.SetLatencyTimer(Ours(handle), timer); });
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetBitMode(ftdi::d2xx::Handle handle,
                                                            unsigned char mask,
                                                            unsigned char mode) {
  return Instance().Locked(
      [&](sim::SimDriver& d) { return d.SetBitMode(Ours(handle), mask, mode); });
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetDataCharacteristics(ftdi::d2xx::Handle handle,
                                                                        unsigned char wordLength,
                                                                        unsigned char stopBits,
                                                                        unsigned char parity) {
  return Instance().Locked([&](sim::SimDriver& d) {
    return d.SetDataCharacteristics(Ours(handle), wordLength, stopBits, parity);
  });
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetBaudRate(ftdi::d2xx::Handle handle,
                                                             Dword baudRate) {
  return Instance().Locked(
      [&](sim::SimDriver& d) { return d.SetBaudRate(Ours(handle), baudRate); });
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetTimeouts(ftdi::d2xx::Handle handle,
                                                             Dword readMs, Dword writeMs) {
  return Instance().Locked(
      [&](sim::SimDriver& d) { return d.SetTimeouts(Ours(handle), readMs, writeMs); });
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_GetQueueStatus(ftdi::d2xx::Handle handle,
                                                                Dword* rxBytes) {
  const Status status =
      Instance().Locked([&](sim::SimDriver& d) { return d.GetQueueStatus(Ours(handle), rxBytes); });
  if (status == FT_OK) {
    Instance().Record("poll " + std::to_string(Instance().Tick()) + " " + std::to_string(*rxBytes));
  }
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Read(ftdi::d2xx::Handle handle, void* buffer,
                                                      Dword toRead, Dword* bytesRead) {
  // A read sleeps in the lock until its bytes are there; only the watcher
  // waits meanwhile, and it looks again afterwards.
  const Status status = Instance().Locked(
      [&](sim::SimDriver& d) { return d.Read(Ours(handle), buffer, toRead, bytesRead); });
  if (status == FT_OK && toRead > 0) {
    Instance().Record("read " + std::to_string(Instance().Tick()) + " " +
                      std::to_string(*bytesRead));
  }
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Write(ftdi::d2xx::Handle handle, void* buffer,
                                                       Dword toWrite, Dword* bytesWritten) {
  const Status status = Instance().Locked([&](sim::SimDriver& d) {
    if (sim::VirtualBox* box = d.BoxOfHandle(Ours(handle)); box != nullptr && toWrite > 0) {
      box->SetReplyLatencyMs(
          Instance().LatencyFor(static_cast<const std::uint8_t*>(buffer), toWrite));
    }
    return d.Write(Ours(handle), buffer, toWrite, bytesWritten);
  });
  if (status == FT_OK) {
    std::string line = "write " + std::to_string(Instance().Tick());
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (Dword i = 0; i < *bytesWritten; ++i) {
      line += ' ';
      line += std::to_string(bytes[i]);
    }
    Instance().Record(line);
  }
  return status;
}

// The incomplete stand-in lacks this one call, as an old or broken library
// might.
#ifndef ORVEXA_STANDIN_WITHOUT_PURGE
ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Purge(ftdi::d2xx::Handle handle, Dword mask) {
  return Instance().Locked([&](sim::SimDriver& d) { return d.Purge(Ours(handle), mask); });
}
#endif

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_Close(ftdi::d2xx::Handle handle) {
  Instance().Forget(Ours(handle));
  const Status status = Instance().Locked([&](sim::SimDriver& d) { return d.Close(Ours(handle)); });
  Instance().Record("close");
  return status;
}

ORVEXA_STANDIN_EXPORT Status ORVEXA_D2XX_CALL FT_SetEventNotification(ftdi::d2xx::Handle handle,
                                                                      Dword mask, void* parameter) {
  if (std::getenv("ORVEXA_STANDIN_NO_EVENTS") != nullptr) {
    return FT_OTHER_ERROR;
  }
  if (mask != ftdi::d2xx::kEventRxChar || parameter == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  Instance().Watch(Ours(handle), parameter);
  return FT_OK;
}
