#include "ftdi/D2xxDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "ftdi/SystemTimerResolution.h"

namespace orvexa::ftdi {

namespace {

d2xx::Handle VendorHandle(FT_HANDLE handle) {
  // The program keeps handles as numbers; the vendor library made them from
  // its pointers, so this gives it back exactly what it handed out.
  return reinterpret_cast<d2xx::Handle>(handle);  // NOLINT(performance-no-int-to-ptr)
}

FT_HANDLE OurHandle(d2xx::Handle handle) {
  return reinterpret_cast<FT_HANDLE>(handle);
}

// The longest one wait on the library's event lasts before the queue is
// looked at again: outside Windows a signal given between that look and the
// wait is lost, and this bounds what it costs (more than any short reply
// window, far less than the long ones).
constexpr std::chrono::milliseconds kLostSignalBound{50};

FT_Device_Info_Node OurNode(const d2xx::DeviceListInfoNode& vendor) {
  FT_Device_Info_Node node;
  node.Flags = vendor.Flags;
  node.DeviceType = vendor.Type;
  node.ID = vendor.ID;
  node.LocID = vendor.LocId;
  std::memcpy(node.SerialNumber, vendor.SerialNumber, sizeof(node.SerialNumber));
  std::memcpy(node.Description, vendor.Description, sizeof(node.Description));
  node.DeviceHandle = OurHandle(vendor.ftHandle);
  return node;
}

}  // namespace

D2xxDriver::D2xxDriver() : D2xxDriver(d2xx::kLibraryName) {}

D2xxDriver::D2xxDriver(const std::string& library) : library_(library) {
  available_ = library_.Loaded() && ResolveCalls();
}

D2xxDriver::~D2xxDriver() {
  // The library may still signal the event of a handle left open: it is left
  // to the library rather than destroyed under it.
  for (auto& [handle, event] : events_) {
    static_cast<void>(event.release());
  }
}

bool D2xxDriver::ResolveCalls() {
  // Every call is resolved, so that one missing call makes the whole backend
  // unavailable rather than failing later in the middle of a connection.
  bool all = true;
  all &= library_.Resolve("FT_CreateDeviceInfoList", calls_.createDeviceInfoList);
  all &= library_.Resolve("FT_GetDeviceInfoList", calls_.getDeviceInfoList);
  all &= library_.Resolve("FT_OpenEx", calls_.openEx);
  all &= library_.Resolve("FT_SetLatencyTimer", calls_.setLatencyTimer);
  all &= library_.Resolve("FT_SetBitMode", calls_.setBitMode);
  all &= library_.Resolve("FT_SetDataCharacteristics", calls_.setDataCharacteristics);
  all &= library_.Resolve("FT_SetBaudRate", calls_.setBaudRate);
  all &= library_.Resolve("FT_SetTimeouts", calls_.setTimeouts);
  all &= library_.Resolve("FT_GetQueueStatus", calls_.getQueueStatus);
  all &= library_.Resolve("FT_Read", calls_.read);
  all &= library_.Resolve("FT_Write", calls_.write);
  all &= library_.Resolve("FT_Purge", calls_.purge);
  all &= library_.Resolve("FT_Close", calls_.close);
  library_.Resolve("FT_SetEventNotification", calls_.setEventNotification);
  return all;
}

void D2xxDriver::WatchArrivals(FT_HANDLE handle) {
  auto event = std::make_unique<D2xxReceiveEvent>();
  if (calls_.setEventNotification != nullptr && event->Ready() &&
      calls_.setEventNotification(VendorHandle(handle), d2xx::kEventRxChar,
                                  event->NotificationParameter()) == FT_OK) {
    std::unique_ptr<D2xxReceiveEvent>& slot = events_[handle];
    // A handle whose close failed may come back: its old event is left to
    // the library, which may still hold it.
    static_cast<void>(slot.release());
    slot = std::move(event);
  } else {
    // The waits on this handle poll.
    RaiseSystemTimerResolution();
  }
}

FT_STATUS D2xxDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  if (numDevices == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  if (!available_) {
    *numDevices = 0;
    return FT_OK;
  }
  d2xx::Dword count = 0;
  const FT_STATUS status = calls_.createDeviceInfoList(&count);
  listedCount_ = status == FT_OK ? count : 0;
  *numDevices = count;
  return status;
}

FT_STATUS D2xxDriver::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  if (numDevices == nullptr || (list == nullptr && *numDevices > 0)) {
    return FT_INVALID_PARAMETER;
  }
  if (!available_) {
    *numDevices = 0;
    return FT_OK;
  }
  // Room for the whole vendor list, then as many entries as the caller has
  // room for are handed on.
  std::vector<d2xx::DeviceListInfoNode> vendorList(std::max(*numDevices, listedCount_) + 1);
  // The count goes in as the room there is, for a library that reads it so.
  auto filled = static_cast<d2xx::Dword>(vendorList.size());
  const FT_STATUS status = calls_.getDeviceInfoList(vendorList.data(), &filled);
  if (status != FT_OK) {
    *numDevices = 0;
    return status;
  }
  filled = std::min<d2xx::Dword>(filled, static_cast<d2xx::Dword>(vendorList.size()));
  const std::uint32_t handedOn = std::min(filled, *numDevices);
  for (std::uint32_t i = 0; i < handedOn; ++i) {
    list[i] = OurNode(vendorList[i]);
  }
  *numDevices = handedOn;
  return status;
}

FT_STATUS D2xxDriver::OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) {
  if (handle == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  if (!available_) {
    return FT_DEVICE_NOT_FOUND;
  }
  d2xx::Handle opened = nullptr;
  const FT_STATUS status = calls_.openEx(const_cast<char*>(serialNumber), flags, &opened);
  if (status == FT_OK) {
    *handle = OurHandle(opened);
    WatchArrivals(*handle);
  }
  return status;
}

FT_STATUS D2xxDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  return available_ ? calls_.setLatencyTimer(VendorHandle(handle), milliseconds)
                    : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  return available_ ? calls_.setBitMode(VendorHandle(handle), mask, mode) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                             std::uint8_t stopBits, std::uint8_t parity) {
  return available_
             ? calls_.setDataCharacteristics(VendorHandle(handle), wordLength, stopBits, parity)
             : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  return available_ ? calls_.setBaudRate(VendorHandle(handle), baudRate) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs, std::uint32_t writeMs) {
  return available_ ? calls_.setTimeouts(VendorHandle(handle), readMs, writeMs) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  return available_ ? calls_.getQueueStatus(VendorHandle(handle), rxBytes) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                           std::uint32_t* bytesRead) {
  return available_ ? calls_.read(VendorHandle(handle), buffer, toRead, bytesRead)
                    : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                            std::uint32_t* bytesWritten) {
  // The vendor's declaration takes a plain pointer; the library only reads
  // the bytes.
  return available_
             ? calls_.write(VendorHandle(handle), const_cast<void*>(buffer), toWrite, bytesWritten)
             : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  return available_ ? calls_.purge(VendorHandle(handle), mask) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxDriver::Close(FT_HANDLE handle) {
  if (!available_) {
    return FT_INVALID_HANDLE;
  }
  const FT_STATUS status = calls_.close(VendorHandle(handle));
  // Only a handle the library gave back can no longer signal its event.
  if (status == FT_OK) {
    events_.erase(handle);
  }
  return status;
}

FT_STATUS D2xxDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count, std::uint32_t timeoutMs,
                                   std::uint32_t* rxBytes) {
  if (!available_) {
    return FT_INVALID_HANDLE;
  }
  if (rxBytes == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  const auto event = events_.find(handle);
  if (event == events_.end()) {
    return FtDriver::WaitForQueue(handle, count, timeoutMs, rxBytes);
  }
  using Steady = std::chrono::steady_clock;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const FT_STATUS status = calls_.getQueueStatus(VendorHandle(handle), rxBytes);
    const Steady::time_point now = Steady::now();
    if (status != FT_OK || *rxBytes >= count || now >= deadline) {
      return status;
    }
    event->second->Wait(std::min(deadline, now + kLostSignalBound));
  }
}

}  // namespace orvexa::ftdi
