#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvexa::cli {

// SHA-256 (FIPS 180-4) of a byte string: the audit log names the
// configuration file it programmed by its digest.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
// The digest in lower-case hexadecimal, 64 characters.
std::string Sha256Hex(std::string_view bytes);

}  // namespace orvexa::cli
