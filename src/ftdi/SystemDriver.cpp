/*
 * Chooses and builds the driver: the build setting decides which kinds exist and which is the
 * default, and makeSystemDriver returns the driver together with a sentence for the user if it is
 * unavailable.
 */
#include "ftdi/SystemDriver.h"

#include "ftdi/D2xxAbi.h"
#include "ftdi/D2xxDriver.h"

#ifdef ORVEXA_HAVE_LIBFTDI
#include "ftdi/LibFtdiDriver.h"
#endif

namespace orvexa::ftdi {

DriverKind DefaultDriverKind() {
#ifdef ORVEXA_HAVE_LIBFTDI
  return DriverKind::LibFtdi;
#else
  return DriverKind::D2xx;
#endif
}

bool DriverBuiltIn(DriverKind kind) {
#ifdef ORVEXA_HAVE_LIBFTDI
  static_cast<void>(kind);
  return true;
#else
  return kind == DriverKind::D2xx;
#endif
}

// The match is exact and case-sensitive, so "D2XX" gives nothing.
std::optional<DriverKind> DriverKindNamed(std::string_view name) {
  if (name == "libftdi") {
    return DriverKind::LibFtdi;
  }
  if (name == "d2xx") {
    return DriverKind::D2xx;
  }
  return std::nullopt;
}

SystemDriver makeSystemDriver(DriverKind kind) {
  SystemDriver made;
#ifdef ORVEXA_HAVE_LIBFTDI
  if (kind == DriverKind::LibFtdi) {
    auto libftdi = std::make_unique<LibFtdiDriver>();
    if (!libftdi->Available()) {
      // The driver is still handed over, so callers get a non-null driver and must look at
      // `problem` to learn of the failure.
      made.problem = "The USB devices cannot be reached: libusb could not be started.";
    }
    made.driver = std::move(libftdi);
    return made;
  }
#else
  // In this build the kind is not looked at and the vendor's driver is made, hence the rule that
  // `kind` be built in.
  static_cast<void>(kind);
#endif
  auto vendor = std::make_unique<D2xxDriver>();
  if (!vendor->Available()) {
    made.problem = std::string("The FTDI D2XX driver library (") + d2xx::kLibraryName +
                   ") is missing or incomplete: install the FTDI driver to reach the Orvexa "
                   "interface.";
  }
  made.driver = std::move(vendor);
  return made;
}

}  // namespace orvexa::ftdi
