#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ftdi/FtDeviceInfoNode.h"
#include "link/ReplyHistory.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::link {

inline constexpr std::size_t kRegisterCount = protocol::kRegisterCount;
inline constexpr std::size_t kLinkBufferSize = 65536;

// Everything the program shares for the whole run: the chip's register
// mirror and what is known of the chip, and the state of the link to the
// interface box. One object is made at start and passed by reference.
struct SharedState {
  // The chip.
  std::array<std::uint16_t, kRegisterCount> RegMirror{};
  std::uint8_t ChipAddress = 0;
  std::vector<std::uint8_t> FoundAddresses;
  bool ChipPowered = false;
  std::int32_t ResolutionCounts = 0;
  std::int32_t ResolutionBits = 0;
  double TachoFullScale = 0.0;
  bool FieldEditsArmed = false;
  bool PollBusy = false;
  std::uint32_t LastDeviceListTick = 0;
  std::int32_t LastWakeValue = 0;

  // The link.
  FT_HANDLE FTHandle = 0;
  std::uint32_t DeviceCount = 0;
  std::vector<FT_Device_Info_Node> DeviceInfoList;
  std::string LastOpenedSerial;
  std::filesystem::path SettingsFile;
  std::int32_t LinkBaudRate = 0;
  std::uint8_t LinkWordLength = 0;
  std::uint8_t LinkStopBits = 0;
  std::uint8_t LinkParity = 0;
  std::uint32_t LinkTimeout = 2000;
  std::uint32_t RxQueueCount = 0;
  std::int32_t TxCount = 0;
  std::vector<std::uint8_t> TxBuffer = std::vector<std::uint8_t>(kLinkBufferSize);
  std::vector<std::uint8_t> RxBuffer = std::vector<std::uint8_t>(kLinkBufferSize);
  // How the box answered the last exchanges that await a reply.
  ReplyHistory Replies;
};

}  // namespace orvexa::link
