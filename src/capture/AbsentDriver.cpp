#include "capture/AbsentDriver.h"

namespace orvexa::capture {

FT_STATUS AbsentDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  if (numDevices == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  *numDevices = 0;
  return FT_OK;
}

FT_STATUS AbsentDriver::GetDeviceInfoList(FT_Device_Info_Node* /*list*/,
                                          std::uint32_t* numDevices) {
  return CreateDeviceInfoList(numDevices);
}

FT_STATUS AbsentDriver::OpenEx(const char* /*serialNumber*/, std::uint32_t /*flags*/,
                               FT_HANDLE* /*handle*/) {
  return FT_DEVICE_NOT_FOUND;
}

FT_STATUS AbsentDriver::SetLatencyTimer(FT_HANDLE /*handle*/, std::uint8_t /*milliseconds*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::SetBitMode(FT_HANDLE /*handle*/, std::uint8_t /*mask*/,
                                   std::uint8_t /*mode*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::SetDataCharacteristics(FT_HANDLE /*handle*/, std::uint8_t /*wordLength*/,
                                               std::uint8_t /*stopBits*/, std::uint8_t /*parity*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::SetBaudRate(FT_HANDLE /*handle*/, std::uint32_t /*baudRate*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::SetTimeouts(FT_HANDLE /*handle*/, std::uint32_t /*readMs*/,
                                    std::uint32_t /*writeMs*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::GetQueueStatus(FT_HANDLE /*handle*/, std::uint32_t* /*rxBytes*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::Read(FT_HANDLE /*handle*/, void* /*buffer*/, std::uint32_t /*toRead*/,
                             std::uint32_t* /*bytesRead*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::Write(FT_HANDLE /*handle*/, const void* /*buffer*/,
                              std::uint32_t /*toWrite*/, std::uint32_t* /*bytesWritten*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::Purge(FT_HANDLE /*handle*/, std::uint32_t /*mask*/) {
  return FT_IO_ERROR;
}

FT_STATUS AbsentDriver::Close(FT_HANDLE /*handle*/) {
  return FT_OK;  // a handle whose device is gone is still released
}

FT_STATUS AbsentDriver::WaitForQueue(FT_HANDLE /*handle*/, std::uint32_t /*count*/,
                                     std::uint32_t /*timeoutMs*/, std::uint32_t* /*rxBytes*/) {
  return FT_IO_ERROR;
}

}  // namespace orvexa::capture
