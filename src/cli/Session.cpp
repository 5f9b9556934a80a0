/*
 * Opens an interface box, gets its chip ready for a command and, at the end, puts the supply back
 * and closes the box. OpenBox comes first: it fills the handle, the box's serial number and the
 * supply state as found. ServeChip builds on that, switching the supply on, settling on one
 * address and loading the configuration. The link works on the same state_ that these methods
 * read, so results such as the device list, the handle and the found addresses are picked up there
 * after a call.
 */
#include "cli/Session.h"

#include <algorithm>

#include "chip/ConfigurationReading.h"
#include "chip/DerivedValues.h"
#include "link/DeviceText.h"
#include "protocol/BoxProtocol.h"

namespace orvexa::cli {

namespace {

// A busy computer may take a reply a little past its short window: the
// supply is asked again a few times before the box counts as silent, each
// time after a pause in which a late answer arrives, to be dropped before
// the next query rather than taken for its answer.
constexpr int kSupplyQueryAttempts = 3;
constexpr std::uint32_t kLateAnswerMs = 50;

bool IsOrvexaBox(const FT_Device_Info_Node& node) {
  return link::ContainsIgnoringCase(link::FieldText(node.Description),
                                    link::InterfaceLink::kInterfaceDescription);
}

}  // namespace

std::string AddressList(const std::vector<std::uint8_t>& addresses) {
  std::string text;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) {
      // For 0, 5 and 7, i = 1 adds a comma and i = 2, the last, adds " and "; two addresses get "
      // and " alone.
      text += i + 1 == addresses.size() ? " and " : ", ";
    }
    text += std::to_string(addresses[i]);
  }
  return text;
}

Session::Session(CliEnvironment& environment, ftdi::FtDriver& driver,
                 platform::SettingsLocation settings)
    : environment_(environment),
      dialogs_(environment.err),
      link_(state_, driver, environment.clock, dialogs_, std::move(settings)) {
  link::InterfaceLink::UseBoxCharacteristics(state_);
}

Session::~Session() {
  if (state_.FTHandle == 0) {
    return;
  }
  // The state the box reported last may be wrong when a query went
  // unanswered: a supply this run switched is switched back regardless.
  if (restoreSupply_ && supplyFound_ && (supplySwitched_ || *supplyFound_ != state_.ChipPowered)) {
    // This has to come before CloseInterface, while the box can still be reached. An unknown
    // supplyFound_ leaves the supply alone.
    SwitchSupply(*supplyFound_);
  }
  link_.CloseInterface();
}

void Session::Report(const std::string& text) {
  problem_ = text;
  environment_.err << "orvexa-cli: " << text << '\n';
}

int Session::OpenBox(const std::optional<std::string>& serial, SupplyAnswer answer) {
  link_.ListDevices(false);
  const std::vector<FT_Device_Info_Node>& devices = state_.DeviceInfoList;
  bool setUp = false;
  if (serial) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const auto& node) {
      return link::FieldText(node.SerialNumber) == *serial;
    });
    if (found == devices.end()) {
      Report("no FTDI device with the serial number " + *serial + " (see orvexa-cli list)");
      return kExitNoBox;
    }
    // ConnectEntry takes the position in the device list made above. A box named by serial number
    // is not checked for its description.
    setUp = link_.ConnectEntry(static_cast<std::size_t>(found - devices.begin()));
  } else {
    if (std::none_of(devices.begin(), devices.end(), IsOrvexaBox)) {
      Report("no Orvexa interface box found (see orvexa-cli list)");
      return kExitNoBox;
    }
    setUp = link_.ConnectInterface();
  }
  // The handle is looked at before setUp, to tell a box that did not open from one that opened but
  // could not be set up. The latter stays open until the destructor closes it.
  if (state_.FTHandle == 0) {
    Report("the interface box could not be opened");
    return kExitNoBox;
  }
  // ConnectInterface makes its own choice, so the serial number is looked up by the handle that
  // was opened.
  for (const FT_Device_Info_Node& node : devices) {
    if (node.DeviceHandle == state_.FTHandle) {
      serial_ = link::FieldText(node.SerialNumber);
    }
  }
  if (!setUp) {
    Report("the link to the interface box " + serial_ + " could not be set up");
    return kExitFailed;
  }
  supplyFound_ = QuerySupply();
  if (!supplyFound_) {
    if (answer == SupplyAnswer::Optional) {
      return kExitSuccess;
    }
    Report("the interface box " + serial_ + " does not answer the supply query in its " +
           std::to_string(protocol::kShortWindowMs) + " ms (orvexa-cli probe tells how late)");
    return kExitFailed;
  }
  state_.ChipPowered = *supplyFound_;
  return kExitSuccess;
}

void Session::AdoptSupplyFound(bool on) {
  supplyFound_ = on;
  state_.ChipPowered = on;
}

bool Session::SupplyOn() {
  // A supply already on is not switched, so supplySwitched_ stays false and the destructor has no
  // switch to undo.
  return state_.ChipPowered || SwitchSupply(true);
}

bool Session::SwitchSupply(bool on) {
  // Set before the outcome is known, so that the destructor restores the supply even when the
  // switch seems to have failed.
  supplySwitched_ = true;
  if (on) {
    link_.PowerOn();
  } else {
    link_.PowerOff();
  }
  // The switch itself has no answer; the query after it may have failed.
  if (state_.ChipPowered != on) {
    state_.ChipPowered = QuerySupply().value_or(false);
  }
  return state_.ChipPowered == on;
}

std::optional<bool> Session::QuerySupply() {
  std::optional<bool> supply;
  // The loop ends on any answer, "off" included, as !supply tests for a missing answer and not for
  // the level. Three attempts mean at most two pauses, 100 ms in all.
  for (int attempt = 0; attempt < kSupplyQueryAttempts && !supply; ++attempt) {
    if (attempt > 0) {
      environment_.clock.Sleep(kLateAnswerMs);
    }
    supply = link_.QuerySupply();
  }
  return supply;
}

int Session::ServeChip(std::optional<std::uint8_t> address) {
  if (!SupplyOn()) {
    Report("the chip supply could not be switched on");
    return kExitFailed;
  }
  link_.ScanBus();
  // A copy, so sorting the addresses for the messages leaves the order in state_ as the scan made
  // it.
  std::vector<std::uint8_t> found = state_.FoundAddresses;
  std::sort(found.begin(), found.end());
  if (found.empty()) {
    Report("no chip answers on the bus of the interface box " + serial_);
    return kExitNoChip;
  }
  if (address) {
    if (std::find(found.begin(), found.end(), *address) == found.end()) {
      Report("no chip at bus address " + std::to_string(*address) + " (chips answer at " +
             AddressList(found) + ")");
      return kExitNoChip;
    }
    state_.ChipAddress = *address;
  } else if (found.size() > 1) {
    Report(std::to_string(found.size()) + " chips answer on the bus (at " + AddressList(found) +
           "): choose one with --address");
    return kExitNoChip;
  } else {
    // Exactly one address is left here: an empty list and several chips without a chosen address
    // have both returned above.
    state_.ChipAddress = found.front();
  }
  if (!chip::ReadConfiguration(link_)) {
    Report("the chip's configuration could not be read");
    return kExitFailed;
  }
  chip::SetDerivedValues(state_);
  return kExitSuccess;
}

}  // namespace orvexa::cli
