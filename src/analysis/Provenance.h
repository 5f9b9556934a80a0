#pragma once

#include <optional>
#include <string>

#include "analysis/JsonWriter.h"

namespace orvexa::analysis {

// Where and when a lab run was measured, so that a report can be traced
// back to its bench: the time it started, the interface box, the chip and
// the program that measured it.
struct Provenance {
  std::string startedAt;  // ISO 8601 in UTC, "2026-12-16T12:47:46Z"
  std::string boxSerial;
  std::optional<int> chipAddress;
  std::string programVersion;  // "a.b.c.d"
};

// A run started at `startedAt` on this program; the box and the chip are
// filled in from its readouts.
Provenance ProvenanceOfRun(std::string startedAt);

// "time", "box", "address" (null when not known) and "program_version".
void WriteProvenance(JsonWriter& json, const Provenance& provenance);

// One line for a caption, e.g. "2026-12-16T12:47:46Z, box OX-DEMO-0001,
// chip address 5, program version 1.2.0.0"; what is not known is left out.
std::string ProvenanceText(const Provenance& provenance);

}  // namespace orvexa::analysis
