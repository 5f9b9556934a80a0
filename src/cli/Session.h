#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/CliEnvironment.h"
#include "cli/StreamDialogs.h"
#include "link/InterfaceLink.h"
#include "link/USBtoOrvexa_Variables.h"

namespace orvexa::cli {

// One run's link to the interface box and the chip behind it. The box is
// opened by its serial number, or else as the program picks it (the box used
// last, then the first Orvexa box); the chip supply is switched on when the
// chip is needed and, when the session ends, left as it was found.
class Session {
 public:
  Session(CliEnvironment& environment, ftdi::FtDriver& driver, platform::SettingsLocation settings);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Whether opening the box needs the supply query answered in its window.
  enum class SupplyAnswer {
    Required,
    // The probe opens a box that answers late: the supply as found is then
    // not known (and not switched) until AdoptSupplyFound.
    Optional,
  };

  // Opens the box: kExitSuccess, kExitNoBox or kExitFailed, the reason
  // written to stderr and kept in Problem().
  int OpenBox(const std::optional<std::string>& serial,
              SupplyAnswer answer = SupplyAnswer::Required);
  // Switches the supply on when it is off, finds the chip (at `address`, or
  // the one chip on the bus) and reads its configuration: kExitSuccess,
  // kExitNoChip or kExitFailed.
  int ServeChip(std::optional<std::uint8_t> address);
  // Switches the supply on when it is off; false when the box does not
  // report it on afterwards.
  bool SupplyOn();
  // Switches the supply; true when the box then reports it as asked.
  bool SwitchSupply(bool on);
  // The supply as the box reports it, asked again when an answer came late
  // or garbled; nothing when it never answered.
  std::optional<bool> QuerySupply();

  // The supply is left as the command made it (the power command).
  void KeepSupply() { restoreSupply_ = false; }
  // The supply as found, learned from an answer that came late.
  void AdoptSupplyFound(bool on);

  link::InterfaceLink& Link() { return link_; }
  link::SharedState& State() { return state_; }
  const std::string& BoxSerial() const { return serial_; }
  std::optional<bool> SupplyFound() const { return supplyFound_; }
  // The last failure written to stderr, without "orvexa-cli: ", or empty.
  const std::string& Problem() const { return problem_; }

 private:
  CliEnvironment& environment_;
  StreamDialogs dialogs_;
  link::SharedState state_;
  link::InterfaceLink link_;
  std::string serial_;
  void Report(const std::string& text);

  std::optional<bool> supplyFound_;
  std::string problem_;
  bool restoreSupply_ = true;
  bool supplySwitched_ = false;
};

// "0, 5 and 7"
std::string AddressList(const std::vector<std::uint8_t>& addresses);

}  // namespace orvexa::cli
