// The read-only half of program: the chip's registers 48 to 55 and EEPROM 0
// to 7 compared with a configuration file, nothing written.
#include "analysis/JsonWriter.h"
#include "chip/RegisterMap.h"
#include "cli/ChipReadBack.h"
#include "cli/Commands.h"
#include "cli/DifferenceReport.h"

namespace orvexa::cli {

int VerifyCommand(CommandContext& context) {
  ConfigurationWords file{};
  if (const int bad =
          ReadFileOperand(context, "verify takes one configuration file: verify FILE", file);
      bad != kExitSuccess) {
    return bad;
  }
  const std::string& fileName = context.Args().words[1];
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  // Opening the chip read every register; register 48 is read once more as
  // it stands with the power-down mode set again after that reading.
  link::SharedState& state = session->State();
  ChipWords held{WordsAt(state, chip::kRegConfig0), WordsAt(state, chip::kEepromConfig0)};
  const std::optional<std::uint16_t> config0 =
      session->Link().ReadRegister(state.ChipAddress, chip::kRegConfig0);
  if (!config0) {
    return context.Fail(kExitFailed, "register 48 of the chip could not be read");
  }
  held.registers[0] = *config0;
  const std::vector<RegisterDifference> differences =
      CompareWithFile(file, held.registers, &held.eeprom);
  std::ostream& out = context.Out();
  switch (context.Format()) {
    case OutputFormat::Text:
      PrintDifferencesText(out, differences);
      if (differences.empty()) {
        out << "equal: registers 48 to 55 and EEPROM 0 to 7 equal the file\n";
      }
      break;
    case OutputFormat::Csv:
      PrintDifferencesCsv(out, differences);
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      json.BeginObject(analysis::JsonWriter::Layout::Inline)
          .Field("file", fileName)
          .Field("box", session->BoxSerial())
          .Field("address", int{state.ChipAddress})
          .Field("result", differences.empty() ? "equal" : "differs")
          .Field("registers", FileBytesHex(held.registers))
          .Field("eeprom", FileBytesHex(held.eeprom));
      WriteDifferencesJson(json, differences);
      json.EndObject();
      context.PrintJson(json);
      break;
    }
  }
  if (!differences.empty()) {
    return context.Fail(kExitMismatch, DifferenceSummary(differences));
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
