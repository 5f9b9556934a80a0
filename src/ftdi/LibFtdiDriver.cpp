/*
 * Keeps two pieces of state: a snapshot of the attached devices and a map from handles to the
 * devices opened here. CreateDeviceInfoList rebuilds the snapshot and GetDeviceInfoList only
 * copies from it, so the first must run before the second has entries to give. OpenEx adds a
 * device to the map under a new handle, and Close takes it out. The calls in between look the
 * handle up through DeviceOf and pass their arguments on, or return FT_INVALID_HANDLE. Listing
 * consults the map as well, to describe devices that this process already holds.
 */
#include "ftdi/LibFtdiDriver.h"

#include <ftdi.h>

#include <algorithm>

#include "ftdi/LibFtdiDeviceList.h"

namespace orvexa::ftdi {

// ftdi_new returns null when it fails; Available() is then false, and each use of the context
// below tests for that first.
LibFtdiDriver::LibFtdiDriver() : enumeration_(ftdi_new()) {}

LibFtdiDriver::~LibFtdiDriver() {
  // Members are destroyed only after this body, so without the explicit clear the open devices
  // would outlive the enumeration context.
  open_.clear();
  if (enumeration_ != nullptr) {
    ftdi_free(enumeration_);
  }
}

FT_STATUS LibFtdiDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  if (numDevices == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  // Emptied before anything can fail, so after a failed enumeration GetDeviceInfoList hands out
  // nothing rather than stale entries.
  listed_.clear();
  *numDevices = 0;
  // Without a context the answer is an empty list, not an error.
  if (enumeration_ == nullptr) {
    return FT_OK;
  }
  // Must stay alive through the loop, because its device pointers are valid only as long as it is.
  const LibFtdiDeviceList devices(enumeration_);
  if (devices.Status() != FT_OK) {
    return devices.Status();
  }
  for (libusb_device* device : devices.Devices()) {
    UsbFtdiDevice described = DescribeUsbDevice(device);
    // Asked before HeldByAnotherProgram, because a device open here is held through the kernel in
    // the same way and would be taken for someone else's.
    const FT_HANDLE mine = HandleAt(described.bus, described.address);
    if (mine != 0) {
      // Open here: its strings were read when it was opened.
      described.serialNumber = open_.at(mine)->Identity().serialNumber;
      described.description = open_.at(mine)->Identity().description;
    } else if (HeldByAnotherProgram(described)) {
      // No strings are read for such a device; MakeDeviceNode gives only its flags.
      described.inUseElsewhere = true;
    } else {
      // A device whose strings cannot be read is listed without them.
      ReadDeviceStrings(enumeration_, device, described);
    }
    listed_.push_back(MakeDeviceNode(described, mine));
  }
  *numDevices = static_cast<std::uint32_t>(listed_.size());
  return FT_OK;
}

// On entry *numDevices is the room in `list`, on return the number of entries written. With two
// devices listed, room for four gives 2, and room for one gives 1, the first entry, still with
// FT_OK. A null `list` is accepted only with a room of zero.
FT_STATUS LibFtdiDriver::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  if (numDevices == nullptr || (list == nullptr && *numDevices > 0)) {
    return FT_INVALID_PARAMETER;
  }
  const std::size_t filled = std::min<std::size_t>(*numDevices, listed_.size());
  std::copy_n(listed_.begin(), filled, list);
  *numDevices = static_cast<std::uint32_t>(filled);
  return FT_OK;
}

// Opening works by serial number alone; other flags are refused. *handle is written only on
// success.
FT_STATUS LibFtdiDriver::OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) {
  if (serialNumber == nullptr || handle == nullptr || flags != FT_OPEN_BY_SERIAL_NUMBER) {
    return FT_INVALID_PARAMETER;
  }
  if (enumeration_ == nullptr) {
    return FT_DEVICE_NOT_FOUND;
  }
  for (const auto& [openHandle, device] : open_) {
    // Listed serial numbers are cut to the node's field, so the full one kept by the open device
    // is cut to the same length before comparing.
    if (device->Identity().serialNumber.substr(0, sizeof(FT_Device_Info_Node::SerialNumber)) ==
        serialNumber) {
      return FT_DEVICE_NOT_OPENED;  // a device is opened once
    }
  }
  std::unique_ptr<LibFtdiDevice> device;
  const FT_STATUS status = LibFtdiDevice::Open(serialNumber, device);
  if (status != FT_OK) {
    return status;
  }
  // Handles count up from 1 and a closed one is not handed out again, so a stale handle is not
  // found in the map. Zero stays free to mean "not open here".
  const FT_HANDLE opened = nextHandle_++;
  open_.emplace(opened, std::move(device));
  *handle = opened;
  return FT_OK;
}

// The pointer is borrowed from the map and is valid until Close erases the entry.
LibFtdiDevice* LibFtdiDriver::DeviceOf(FT_HANDLE handle) {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

// Matches by place on the bus, which DescribeUsbDevice gives without opening the device.
FT_HANDLE LibFtdiDriver::HandleAt(std::uint8_t bus, std::uint8_t address) const {
  for (const auto& [handle, device] : open_) {
    if (device->Identity().bus == bus && device->Identity().address == address) {
      return handle;
    }
  }
  return 0;
}

// Like the other calls on a handle, this checks only the handle; judging the values is left to the
// device.
FT_STATUS LibFtdiDriver::SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->SetLatencyTimer(milliseconds) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->SetBitMode(mask, mode) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->SetDataCharacteristics(wordLength, stopBits, parity)
                           : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->SetBaudRate(baudRate) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::SetTimeouts(FT_HANDLE handle, std::uint32_t readMs,
                                     std::uint32_t writeMs) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->SetTimeouts(readMs, writeMs) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->GetQueueStatus(rxBytes) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::Read(FT_HANDLE handle, void* buffer, std::uint32_t toRead,
                              std::uint32_t* bytesRead) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->Read(buffer, toRead, bytesRead) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                               std::uint32_t* bytesWritten) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->Write(buffer, toWrite, bytesWritten) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::Purge(FT_HANDLE handle, std::uint32_t mask) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->Purge(mask) : FT_INVALID_HANDLE;
}

// The device is in use for the whole wait, so the handle must not be closed from another thread
// meanwhile.
FT_STATUS LibFtdiDriver::WaitForQueue(FT_HANDLE handle, std::uint32_t count,
                                      std::uint32_t timeoutMs, std::uint32_t* rxBytes) {
  LibFtdiDevice* device = DeviceOf(handle);
  return device != nullptr ? device->WaitForQueue(count, timeoutMs, rxBytes) : FT_INVALID_HANDLE;
}

FT_STATUS LibFtdiDriver::Close(FT_HANDLE handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) {
    return FT_INVALID_HANDLE;
  }
  const FT_STATUS status = it->second->Close();
  // Erased whatever Close returned, so the handle is invalid even after a failure. The status is
  // saved first because erasing destroys the device.
  open_.erase(it);
  return status;
}

}  // namespace orvexa::ftdi
