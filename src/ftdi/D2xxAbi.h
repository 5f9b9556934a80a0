#pragma once

#include <cstddef>
#include <cstdint>

#ifndef _WIN32
#include <pthread.h>
#endif

// The vendor's D2XX library as its public programming guide describes it,
// declared here so that nothing of the vendor is needed to build: the integer
// and handle sizes, the device list node and the calling convention of the
// thirteen calls the program uses and of its event notification. The library
// itself is loaded at run time.

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows: the library's calls clean up their own arguments.
#define ORVEXA_D2XX_CALL __stdcall
#else
#define ORVEXA_D2XX_CALL
#endif

namespace orvexa::ftdi::d2xx {

// DWORD and ULONG of the vendor's interface are 32 bits wide on every
// platform; a handle is a pointer.
using Dword = std::uint32_t;
using Status = Dword;
using Handle = void*;

// One entry of the vendor's device information list: 100 bytes on 32-bit
// builds and 104 on 64-bit ones, the handle always at offset 96.
struct DeviceListInfoNode {
  Dword Flags;
  Dword Type;
  Dword ID;
  Dword LocId;
  char SerialNumber[16];
  char Description[64];
  Handle ftHandle;
};

static_assert(offsetof(DeviceListInfoNode, SerialNumber) == 16);
static_assert(offsetof(DeviceListInfoNode, Description) == 32);
static_assert(offsetof(DeviceListInfoNode, ftHandle) == 96);
static_assert(sizeof(void*) != 4 || sizeof(DeviceListInfoNode) == 100);
static_assert(sizeof(void*) != 8 || sizeof(DeviceListInfoNode) == 104);

// Bits of DeviceListInfoNode::Flags.
inline constexpr Dword kFlagOpened = 1;
inline constexpr Dword kFlagHighSpeed = 2;

using CreateDeviceInfoListFn = Status(ORVEXA_D2XX_CALL*)(Dword* numDevs);
using GetDeviceInfoListFn = Status(ORVEXA_D2XX_CALL*)(DeviceListInfoNode* dest, Dword* numDevs);
using OpenExFn = Status(ORVEXA_D2XX_CALL*)(void* arg, Dword flags, Handle* handle);
using SetLatencyTimerFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, unsigned char timer);
using SetBitModeFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, unsigned char mask,
                                               unsigned char mode);
using SetDataCharacteristicsFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, unsigned char wordLength,
                                                           unsigned char stopBits,
                                                           unsigned char parity);
using SetBaudRateFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, Dword baudRate);
using SetTimeoutsFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, Dword readMs, Dword writeMs);
using GetQueueStatusFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, Dword* rxBytes);
using ReadFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, void* buffer, Dword toRead,
                                         Dword* bytesRead);
using WriteFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, void* buffer, Dword toWrite,
                                          Dword* bytesWritten);
using PurgeFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, Dword mask);
using CloseFn = Status(ORVEXA_D2XX_CALL*)(Handle handle);
// Asks the library to signal `parameter` when an event of `mask` happens.
using SetEventNotificationFn = Status(ORVEXA_D2XX_CALL*)(Handle handle, Dword mask,
                                                         void* parameter);

// Event of FT_SetEventNotification: bytes were received.
inline constexpr Dword kEventRxChar = 1;

#ifndef _WIN32
// What FT_SetEventNotification takes outside Windows, where it has no event
// objects: the library locks the mutex and signals the condition variable.
// The caller makes both and keeps them while the device is open.
struct EventHandle {
  pthread_cond_t eCondVar;
  pthread_mutex_t eMutex;
  int iVar;
};
#endif

// The library's file name, found by the system's normal library search.
#ifdef _WIN32
inline constexpr char kLibraryName[] = "FTD2XX.DLL";
#else
inline constexpr char kLibraryName[] = "libftd2xx.so";
#endif

}  // namespace orvexa::ftdi::d2xx
