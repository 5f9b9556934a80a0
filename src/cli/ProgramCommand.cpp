// Production programming that proves itself: the configuration file is
// written to the chip and stored in its EEPROM, the chip is made to reload
// from its EEPROM by switching its supply off and on, and registers 48 to
// 55 and EEPROM 0 to 7 are read back and compared bit by bit.
#include "chip/ConfigurationFile.h"
#include "chip/ConfigurationReading.h"
#include "chip/EepromTransfer.h"
#include "chip/RegisterMap.h"
#include "cli/AuditLog.h"
#include "cli/Commands.h"
#include "cli/ProgramCheck.h"
#include "cli/Sha256.h"

namespace orvexa::cli {

namespace {

// The supply stays off long enough for the chip to reset, and the chip gets
// time to load its EEPROM after it comes on again.
constexpr std::uint32_t kSupplyOffMs = 200;
constexpr std::uint32_t kStartUpMs = 50;

ConfigurationWords WordsAt(const link::SharedState& state, std::size_t first) {
  ConfigurationWords words{};
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = state.RegMirror[first + k];
  }
  return words;
}

class ProgramRun {
 public:
  ProgramRun(CommandContext& context, const ConfigurationWords& file)
      : context_(context), file_(file) {}

  // The steps from opening the box to the comparison; the reason of a
  // failure in `entry_.detail`.
  int Run() {
    int exitCode = kExitSuccess;
    session_ = context_.OpenChip(exitCode);
    if (!session_) {
      entry_.detail = "no box or chip (exit code " + std::to_string(exitCode) + ")";
      return exitCode;
    }
    link::SharedState& state = session_->State();
    link::InterfaceLink& link = session_->Link();
    entry_.box = session_->BoxSerial();
    entry_.address = state.ChipAddress;
    ShowDifferencesBefore(WordsAt(state, chip::kRegConfig0));

    chip::PutConfiguration(state, {file_.begin(), file_.end()});
    if (!chip::WriteConfiguration(link)) {
      return Failed("the configuration was not written to the chip's registers");
    }
    entry_.address = state.ChipAddress;
    if (const chip::ProgramOutcome outcome = chip::ProgramEeprom(link);
        outcome != chip::ProgramOutcome::Programmed) {
      if (outcome == chip::ProgramOutcome::Mismatch) {
        // All registers were read, with power-down still suspended when
        // the file has it on.
        ConfigurationWords expected = file_;
        expected[0] = static_cast<std::uint16_t>(expected[0] & ~chip::kPowerDownBit);
        const ConfigurationWords eeprom = WordsAt(state, chip::kEepromConfig0);
        Report(CompareWithFile(expected, WordsAt(state, chip::kRegConfig0), &eeprom));
      }
      return Failed(std::string(chip::ProgramFailureText(outcome)));
    }
    if (!session_->SwitchSupply(false) || session_->QuerySupply() != false) {
      return Failed("the chip supply could not be switched off");
    }
    context_.Environment().clock.Sleep(kSupplyOffMs);
    if (!session_->SwitchSupply(true) || session_->QuerySupply() != true) {
      return Failed("the chip supply could not be switched on again");
    }
    context_.Environment().clock.Sleep(kStartUpMs);
    return Verify();
  }

  AuditEntry& Entry() { return entry_; }

 private:
  int Failed(const std::string& reason) {
    entry_.detail = reason;
    return context_.Fail(kExitFailed, reason);
  }

  void Report(const std::vector<RegisterDifference>& differences) {
    entry_.differingBits = DifferingBits(differences);
    for (const RegisterDifference& difference : differences) {
      context_.Out() << "differs: " << difference.Text() << '\n';
    }
  }

  void ShowDifferencesBefore(const ConfigurationWords& chipWords) {
    std::ostream& out = context_.Out();
    const std::vector<RegisterDifference> before = CompareWithFile(file_, chipWords, nullptr);
    if (before.empty()) {
      out << "registers 48 to 55 already hold the file's configuration\n";
    }
    for (const RegisterDifference& difference : before) {
      out << "to write: " << difference.name << " from " << HexWord(difference.read) << " to "
          << HexWord(difference.expected) << '\n';
    }
  }

  // The chip has reloaded from its EEPROM: register 48 as it came up, then
  // everything (with power-down suspended), and register 48 once more as
  // the reading leaves it.
  int Verify() {
    link::SharedState& state = session_->State();
    link::InterfaceLink& link = session_->Link();
    const std::optional<std::uint16_t> reloaded48 =
        link.ReadRegister(state.ChipAddress, chip::kRegConfig0);
    if (!reloaded48 || !chip::ReadConfiguration(link)) {
      return Failed("the chip could not be read back after it reloaded its EEPROM");
    }
    ConfigurationWords registers = WordsAt(state, chip::kRegConfig0);
    const ConfigurationWords eeprom = WordsAt(state, chip::kEepromConfig0);
    const std::optional<std::uint16_t> final48 =
        link.ReadRegister(state.ChipAddress, chip::kRegConfig0);
    if (!final48) {
      return Failed("the chip could not be read back after it reloaded its EEPROM");
    }
    registers[0] = *reloaded48;
    std::vector<RegisterDifference> differences = CompareWithFile(file_, registers, &eeprom);
    if (*final48 != file_[0]) {
      differences.push_back({"register 48 after the reading", file_[0], *final48});
    }
    Report(differences);
    std::ostream& out = context_.Out();
    if (!differences.empty()) {
      return Failed(std::to_string(differences.size()) + " registers differ from the file (" +
                    std::to_string(entry_.differingBits) + " bits)");
    }
    out << "verified: registers 48 to 55 and EEPROM 0 to 7 equal the file\n";
    entry_.passed = true;
    return kExitSuccess;
  }

  CommandContext& context_;
  ConfigurationWords file_;
  std::unique_ptr<Session> session_;
  AuditEntry entry_;
};

}  // namespace

int ProgramCommand(CommandContext& context) {
  const Invocation& args = context.Args();
  if (args.words.size() != 2) {
    return context.Usage("program takes one configuration file: program FILE [--audit LOGFILE]");
  }
  const std::string& fileName = args.words[1];
  std::vector<std::uint16_t> words;
  if (const int bad = ReadWholeConfiguration(context, fileName, words); bad != kExitSuccess) {
    return bad;
  }
  ConfigurationWords file{};
  std::copy(words.begin(), words.end(), file.begin());
  // Opened first: a run that cannot be recorded does not start.
  std::optional<AuditLog> audit;
  if (const auto auditPath = args.Option("audit")) {
    std::string error;
    audit = AuditLog::Open(*auditPath, error);
    if (!audit) {
      return context.Fail(kExitFailed, error);
    }
  }

  ProgramRun run(context, file);
  int exitCode = run.Run();
  if (audit) {
    AuditEntry& entry = run.Entry();
    entry.time = context.Environment().isoTimeNow ? context.Environment().isoTimeNow() : "";
    entry.file = fileName;
    std::array<std::uint16_t, link::kRegisterCount> mirror{};
    std::copy(file.begin(), file.end(), mirror.begin() + chip::kRegConfig0);
    entry.sha256 = Sha256Hex(chip::EncodeConfiguration(mirror));
    std::string error;
    if (!audit->Append(AuditLine(entry), error)) {
      context.Fail(kExitFailed, "the audit log was not written: " + error);
      exitCode = exitCode == kExitSuccess ? kExitFailed : exitCode;
    }
  }
  return exitCode;
}

}  // namespace orvexa::cli
