/*
 * Gathers where and when a run was measured and gives it out in two forms, JSON fields and a
 * caption. The JSON keeps the same keys whatever is known, with null for an unknown address, while
 * the caption skips the empty parts.
 */
#include "analysis/Provenance.h"

#include "chip/NumberFormat.h"
#include "platform/ProgramVersion.h"

namespace orvexa::analysis {

Provenance ProvenanceOfRun(std::string startedAt) {
  return {std::move(startedAt), "", std::nullopt,
          platform::FormatFileVersion(platform::BuiltFileVersion())};
}

void WriteProvenance(JsonWriter& json, const Provenance& provenance) {
  json.Field("time", provenance.startedAt).Field("box", provenance.boxSerial).Key("address");
  if (provenance.chipAddress) {
    json.Value(*provenance.chipAddress);
  } else {
    json.Null();
  }
  json.Field("program_version", provenance.programVersion);
}

std::string ProvenanceText(const Provenance& provenance) {
  std::string text = provenance.startedAt;
  // The comma depends on the text so far, so an empty start time leaves no comma in front.
  const auto add = [&text](const std::string& part) {
    text += (text.empty() ? "" : ", ") + part;
  };
  if (!provenance.boxSerial.empty()) {
    add("box " + provenance.boxSerial);
  }
  if (provenance.chipAddress) {
    add("chip address " + chip::FormatInteger(*provenance.chipAddress));
  }
  if (!provenance.programVersion.empty()) {
    add("program version " + provenance.programVersion);
  }
  return text;
}

}  // namespace orvexa::analysis
