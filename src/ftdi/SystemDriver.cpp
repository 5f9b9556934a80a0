#include "SystemDriver.h"

#include "D2xxDriver.h"

#ifdef ORVEXA_HAVE_LIBFTDI
#include "LibFtdiDriver.h"
#endif

namespace orvexa {

std::unique_ptr<FtDriver> makeSystemDriver() {
  auto vendor = std::make_unique<D2xxDriver>();
#ifdef ORVEXA_HAVE_LIBFTDI
  if (!vendor->Available()) {
    return std::make_unique<LibFtdiDriver>();
  }
#endif
  // Without the vendor's library and libftdi1 this lists no devices.
  return vendor;
}

}  // namespace orvexa
