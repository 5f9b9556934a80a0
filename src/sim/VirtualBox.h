#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "sim/BoxFaults.h"
#include "sim/VirtualChip.h"

namespace orvexa::sim {

// One command as it went over the wire, for the bench and for tests.
struct WireCommand {
  std::uint32_t tick = 0;
  std::vector<std::uint8_t> request;
  std::vector<std::uint8_t> reply;  // as scheduled, after any fault
};

// The interface box: takes the program's bytes, answers the commands
// 'V' 'W' 'X' 'Y' 'Z' after its reply latency, switches the chips' supply,
// and can be unplugged. Chips that are unpowered or absent do not answer:
// reads then get no reply and a register write is answered 0.
class VirtualBox {
 public:
  static constexpr std::uint32_t kDefaultLatencyMs = 1;
  static constexpr std::size_t kCommandLogLength = 200;
  // A command whose bytes stop for longer than this is dropped unfinished.
  static constexpr std::uint32_t kCommandGapMs = 10;

  VirtualBox(platform::Clock& clock, std::string serialNumber,
             std::string description = "Orvexa interface");

  const std::string& SerialNumber() const { return serialNumber_; }
  const std::string& Description() const { return description_; }

  // The bus.
  VirtualChip& AddChip(std::uint8_t address);
  void RemoveChip(const VirtualChip& chip);
  const std::vector<std::unique_ptr<VirtualChip>>& Chips() const { return chips_; }
  // The first chip answering at that address, or null.
  VirtualChip* ChipAt(std::uint8_t address);

  bool SupplyOn() const { return supplyOn_; }
  void SetSupply(bool on);

  void SetReplyLatencyMs(std::uint32_t milliseconds) { latencyMs_ = milliseconds; }
  std::uint32_t ReplyLatencyMs() const { return latencyMs_; }

  BoxFaults& Faults() { return faults_; }

  // Plugging. While unplugged the box is not listed and every driver call on a
  // handle opened before fails as for a removed device.
  bool Plugged() const { return plugged_; }
  void Unplug();
  void Plug();
  // Goes up by one at every Plug() after an Unplug(), so a driver can tell a
  // handle from before a replug.
  std::uint32_t PlugCount() const { return plugCount_; }

  // Every byte the program sent, in order, and the same cut into commands.
  const std::vector<std::uint8_t>& SentBytes() const { return sentBytes_; }
  const std::deque<WireCommand>& CommandLog() const { return commandLog_; }
  void ClearRecord();

  // Bytes that wait in the receive queue as if left from an earlier reply.
  void InjectStaleBytes(const std::vector<std::uint8_t>& bytes);

  // The host side, used by the driver.
  void Receive(const std::uint8_t* data, std::size_t count);
  // Bytes whose time has come, ready to be read.
  std::size_t Available();
  std::size_t Take(std::uint8_t* buffer, std::size_t count);
  // Tick count at which the next pending byte becomes available, if any.
  bool NextArrival(std::uint32_t* tick) const;
  void PurgeReceiveQueue();

 private:
  struct PendingReply {
    std::uint32_t readyTick = 0;
    std::vector<std::uint8_t> bytes;
  };

  // The length of the command that starts `partialCommand_`, or 0 while it
  // cannot be told yet.
  std::size_t CommandLength() const;
  void HandleCommand(const std::vector<std::uint8_t>& request);
  // The reply of a command, or nothing when no reply is sent.
  std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& request);
  VirtualChip* PoweredChipAt(std::uint8_t addressByte);
  std::vector<std::uint8_t> ReadRegisters(VirtualChip& chip, std::size_t first, std::size_t count);
  bool FaultApplies(char command) const;
  void ApplyReplyFault(std::vector<std::uint8_t>& reply, std::uint32_t& readyTick);
  std::uint8_t NoiseByte();
  void Schedule(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t> reply);
  void Log(std::uint32_t tick, const std::vector<std::uint8_t>& request,
           const std::vector<std::uint8_t>& reply);
  // Moves the replies whose time has come into the ready queue.
  void Deliver();

  platform::Clock& clock_;
  std::string serialNumber_;
  std::string description_;
  std::vector<std::unique_ptr<VirtualChip>> chips_;
  bool supplyOn_ = false;
  bool plugged_ = true;
  std::uint32_t plugCount_ = 1;
  bool unplugScheduled_ = false;
  std::uint32_t unplugTick_ = 0;
  std::uint32_t latencyMs_ = kDefaultLatencyMs;
  BoxFaults faults_;
  std::uint32_t noiseState_ = 0x2545F491u;

  std::vector<std::uint8_t> partialCommand_;
  std::uint32_t lastByteTick_ = 0;
  std::deque<PendingReply> pending_;  // in order of readyTick
  std::deque<std::uint8_t> ready_;
  std::vector<std::uint8_t> sentBytes_;
  std::deque<WireCommand> commandLog_;
};

}  // namespace orvexa::sim
