#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ftdi/FtDriver.h"

namespace orvexa::ftdi {

// The two ways to the FTDI devices attached to this computer.
enum class DriverKind {
  // libftdi1 on libusb: detaches the kernel's serial driver (ftdi_sio) from
  // the box when it opens it. Not on Windows.
  LibFtdi,
  // The FTDI vendor's D2XX library, loaded at run time. Outside Windows it
  // cannot open a box that ftdi_sio holds.
  D2xx,
};

// The environment variable that chooses the driver as the programs' option
// --driver does.
inline constexpr char kDriverVariable[] = "ORVEXA_DRIVER";

// The driver used when none is asked for: libftdi1 where the program was built
// with it (Linux, macOS), the vendor's library on Windows.
DriverKind DefaultDriverKind();
// Whether this build can use `kind` at all.
bool DriverBuiltIn(DriverKind kind);
// "libftdi" or "d2xx", as the programs' option spells them; nothing for any
// other name.
std::optional<DriverKind> DriverKindNamed(std::string_view name);

struct SystemDriver {
  std::unique_ptr<FtDriver> driver;
  // Empty, or why the driver cannot reach any device (it then lists none):
  // one sentence for the user.
  std::string problem;
};

// The driver of the FTDI devices attached to this computer through `kind`,
// which must be built in.
SystemDriver makeSystemDriver(DriverKind kind);

}  // namespace orvexa::ftdi
