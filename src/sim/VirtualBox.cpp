#include "sim/VirtualBox.h"

#include <algorithm>
#include <utility>

namespace orvexa::sim {

namespace {

// Tick counts wrap at 32 bits, so "has this moment come" is a signed distance.
bool Due(std::uint32_t now, std::uint32_t tick) {
  return static_cast<std::int32_t>(now - tick) >= 0;
}

bool Earlier(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) < 0;
}

bool IsCommandLetter(std::uint8_t byte) {
  return byte >= 'V' && byte <= 'Z';
}

}  // namespace

VirtualBox::VirtualBox(platform::Clock& clock, std::string serialNumber, std::string description)
    : clock_(clock), serialNumber_(std::move(serialNumber)), description_(std::move(description)) {}

VirtualChip& VirtualBox::AddChip(std::uint8_t address) {
  chips_.push_back(std::make_unique<VirtualChip>(clock_, address));
  VirtualChip& chip = *chips_.back();
  if (supplyOn_) {
    chip.PowerUp();
  }
  return chip;
}

void VirtualBox::RemoveChip(const VirtualChip& chip) {
  std::erase_if(chips_, [&chip](const auto& owned) { return owned.get() == &chip; });
}

VirtualChip* VirtualBox::ChipAt(std::uint8_t address) {
  for (auto& chip : chips_) {
    if (chip->Address() == (address & 0x7F)) {
      return chip.get();
    }
  }
  return nullptr;
}

void VirtualBox::SetSupply(bool on) {
  if (on && !supplyOn_) {
    for (auto& chip : chips_) {
      chip->PowerUp();
    }
  }
  supplyOn_ = on;
}

void VirtualBox::Unplug() {
  if (!plugged_) {
    return;
  }
  plugged_ = false;
  // The box takes the chips' supply from the USB port, so the chips lose power
  // with it; whatever was on its way to the PC is lost too.
  supplyOn_ = false;
  partialCommand_.clear();
  pending_.clear();
  ready_.clear();
  unplugScheduled_ = false;
}

void VirtualBox::Plug() {
  if (plugged_) {
    return;
  }
  plugged_ = true;
  ++plugCount_;
}

void VirtualBox::ClearRecord() {
  sentBytes_.clear();
  commandLog_.clear();
}

void VirtualBox::InjectStaleBytes(const std::vector<std::uint8_t>& bytes) {
  if (plugged_) {
    ready_.insert(ready_.end(), bytes.begin(), bytes.end());
  }
}

void VirtualBox::Receive(const std::uint8_t* data, std::size_t count) {
  if (!plugged_) {
    return;
  }
  const std::uint32_t now = clock_.TickCount();
  if (!partialCommand_.empty() && now - lastByteTick_ > kCommandGapMs) {
    partialCommand_.clear();  // what was left of an interrupted command is dropped
  }
  lastByteTick_ = now;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = data[i];
    sentBytes_.push_back(byte);
    if (partialCommand_.empty() && !IsCommandLetter(byte)) {
      continue;  // not the start of a command: the box skips it and so finds the next one
    }
    partialCommand_.push_back(byte);
    const std::size_t length = CommandLength();
    if (length != 0 && partialCommand_.size() == length) {
      const std::vector<std::uint8_t> request = std::exchange(partialCommand_, {});
      HandleCommand(request);
    }
  }
}

std::size_t VirtualBox::CommandLength() const {
  switch (partialCommand_.front()) {
    case 'V':
    case 'W':
      return 2;
    case 'X':
      return 1;
    case 'Y':
      if (partialCommand_.size() < 2) {
        return 0;
      }
      return (partialCommand_[1] & 1) ? 3 : 5;  // read form : write form
    default:
      return 3;  // 'Z'
  }
}

void VirtualBox::HandleCommand(const std::vector<std::uint8_t>& request) {
  Schedule(request, Answer(request));
}

std::size_t VirtualBox::Available() {
  Deliver();
  return ready_.size();
}

std::size_t VirtualBox::Take(std::uint8_t* buffer, std::size_t count) {
  Deliver();
  const std::size_t taken = std::min(count, ready_.size());
  std::copy_n(ready_.begin(), taken, buffer);
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(taken));
  return taken;
}

bool VirtualBox::NextArrival(std::uint32_t* tick) const {
  if (!plugged_) {
    return false;
  }
  bool found = false;
  if (!pending_.empty()) {
    *tick = pending_.front().readyTick;
    found = true;
  }
  if (unplugScheduled_ && (!found || Earlier(unplugTick_, *tick))) {
    *tick = unplugTick_;
    found = true;
  }
  return found;
}

void VirtualBox::PurgeReceiveQueue() {
  pending_.clear();
  ready_.clear();
}

void VirtualBox::Schedule(const std::vector<std::uint8_t>& request,
                          std::vector<std::uint8_t> reply) {
  const std::uint32_t now = clock_.TickCount();
  std::uint32_t readyTick = now + latencyMs_;
  if (!reply.empty()) {
    if (faults_.unplugDuringNextReply) {
      // The box goes with the rest of the reply still to send.
      faults_.unplugDuringNextReply = false;
      reply.resize(reply.size() / 2);
      unplugScheduled_ = true;
      unplugTick_ = reply.empty() ? readyTick : readyTick + 1;
    } else if (FaultApplies(static_cast<char>(request.front()))) {
      ApplyReplyFault(reply, readyTick);
    }
  }
  Log(now, request, reply);
  if (reply.empty()) {
    return;
  }
  // Each reply keeps its own time, so a delayed one turns up later as stray
  // bytes in the middle of another exchange, as a slow box's would.
  auto later = std::find_if(pending_.begin(), pending_.end(), [readyTick](const PendingReply& p) {
    return Earlier(readyTick, p.readyTick);
  });
  pending_.insert(later, PendingReply{readyTick, std::move(reply)});
}

void VirtualBox::Log(std::uint32_t tick, const std::vector<std::uint8_t>& request,
                     const std::vector<std::uint8_t>& reply) {
  commandLog_.push_back(WireCommand{tick, request, reply});
  while (commandLog_.size() > kCommandLogLength) {
    commandLog_.pop_front();
  }
}

void VirtualBox::Deliver() {
  if (!plugged_) {
    return;
  }
  const std::uint32_t now = clock_.TickCount();
  if (unplugScheduled_ && Due(now, unplugTick_)) {
    Unplug();
    return;
  }
  while (!pending_.empty() && Due(now, pending_.front().readyTick)) {
    const std::vector<std::uint8_t>& bytes = pending_.front().bytes;
    ready_.insert(ready_.end(), bytes.begin(), bytes.end());
    pending_.pop_front();
  }
}

}  // namespace orvexa::sim
