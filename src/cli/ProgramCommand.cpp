// Production programming that proves itself: the configuration file is
// written to the chip and stored in its EEPROM, the chip is made to reload
// from its EEPROM by switching its supply off and on, and registers 48 to
// 55 and EEPROM 0 to 7 are read back and compared bit by bit. The audit log
// gets a record when the run starts and one when it ends.
#include <random>

#include "analysis/JsonWriter.h"
#include "chip/ConfigurationFile.h"
#include "chip/EepromTransfer.h"
#include "chip/RegisterMap.h"
#include "cli/AuditLog.h"
#include "cli/ChipReadBack.h"
#include "cli/Commands.h"
#include "cli/DifferenceReport.h"
#include "cli/JsonLine.h"
#include "cli/ProgramCheck.h"
#include "cli/Sha256.h"
#include "platform/IsoTime.h"
#include "platform/PathText.h"
#include "platform/SystemServices.h"

namespace orvexa::cli {

namespace {

// The supply stays off long enough for the chip to reset, and the chip gets
// time to load its EEPROM after it comes on again.
constexpr std::uint32_t kSupplyOffMs = 200;
constexpr std::uint32_t kStartUpMs = 50;

// The steps of a run, as the audit log names the one reached, with what an
// interruption before each leaves undone.
struct Step {
  std::string_view name;
  std::string_view action;
};
constexpr Step kOpen{"open", "opening the box and the chip"};
constexpr Step kWrite{"write", "writing registers 48 to 55"};
constexpr Step kStore{"store", "storing the configuration in the EEPROM"};
constexpr Step kPowerCycle{"power cycle", "switching the chip supply off and on"};
constexpr Step kReadBack{"read back", "reading back"};
constexpr Step kDone{"done", ""};

// The run's id in the audit log, which ties its end record to its start.
std::string RunId() {
  std::random_device random;
  const std::uint64_t id = (std::uint64_t{random()} << 32) | random();
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

class ProgramRun {
 public:
  ProgramRun(CommandContext& context, const std::string& fileName, const ConfigurationWords& file,
             std::optional<AuditLog>& audit)
      : context_(context), file_(file), audit_(audit) {
    const CliEnvironment& environment = context.Environment();
    record_.run = RunId();
    record_.programVersion = platform::SystemServices::GetVersionString();
    record_.virtualBox = context.Args().common.virtualBox;
    record_.file = fileName;
    std::array<std::uint16_t, link::kRegisterCount> mirror{};
    std::copy(file.begin(), file.end(), mirror.begin() + chip::kRegConfig0);
    record_.sha256 = Sha256Hex(chip::EncodeConfiguration(mirror));
    record_.written = FileBytesHex(file);
    epochMsNow_ = environment.epochMsNow;
  }

  // The whole run with its two audit records; the exit code.
  int Run() {
    if (!Record("start", "started")) {
      return kExitFailed;
    }
    int exitCode = Steps();
    // The supply is put back as found and the box closed before the run
    // counts as ended.
    session_.reset();
    const std::string_view result = exitCode == kExitSuccess       ? "pass"
                                    : exitCode == kExitInterrupted ? "interrupted"
                                                                   : "fail";
    if (context_.Format() == OutputFormat::Json) {
      PrintJson(result);
    }
    if (!Record("end", result) && exitCode == kExitSuccess) {
      exitCode = kExitFailed;
    }
    return exitCode;
  }

 private:
  // From opening the box to the comparison; the reason of a failure in
  // `record_.reason`.
  int Steps() {
    if (!Begin(kOpen)) {
      return Stopped();
    }
    int exitCode = kExitSuccess;
    session_ = context_.OpenChip(exitCode);
    if (!session_) {
      record_.box = NonEmpty(context_.FailedBoxSerial());
      record_.reason = context_.FailedReason();
      return exitCode;
    }
    link::SharedState& state = session_->State();
    link::InterfaceLink& link = session_->Link();
    record_.box = session_->BoxSerial();
    record_.address = state.ChipAddress;
    chip::ConfigurationFileContent content;
    content.words.assign(file_.begin(), file_.end());
    if (const std::optional<std::uint8_t> taken = chip::AddressTakenOnBus(state, content)) {
      return Failed("the file would move the chip to bus address " + std::to_string(*taken) +
                    ", where another chip answers; nothing was written");
    }
    ShowDifferencesBefore(WordsAt(state, chip::kRegConfig0));

    if (!Begin(kWrite)) {
      return Stopped();
    }
    chip::PutConfiguration(state, {file_.begin(), file_.end()});
    if (!chip::WriteConfiguration(link)) {
      return Failed("the configuration was not written to the chip's registers");
    }
    record_.address = state.ChipAddress;

    if (!Begin(kStore)) {
      return Stopped();
    }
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

    if (!Begin(kPowerCycle)) {
      return Stopped();
    }
    if (!session_->SwitchSupply(false) || session_->QuerySupply() != false) {
      return Failed("the chip supply could not be switched off");
    }
    context_.Environment().clock.Sleep(kSupplyOffMs);
    if (!session_->SwitchSupply(true) || session_->QuerySupply() != true) {
      return Failed("the chip supply could not be switched on again");
    }
    context_.Environment().clock.Sleep(kStartUpMs);

    if (!Begin(kReadBack)) {
      return Stopped();
    }
    return Verify();
  }

  static std::optional<std::string> NonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
  }

  // Whether the run goes on into `step`: not when asked to end, nor when
  // the output can no longer be written (what was done could not be told).
  bool Begin(const Step& step) {
    step_ = step;
    record_.step = step.name;
    return !context_.Interrupted() && context_.OutputWritten() && !context_.Interrupted();
  }

  int Stopped() {
    if (context_.Interrupted()) {
      record_.reason = "interrupted before " + std::string(step_.action);
      return context_.Interruption(" before " + std::string(step_.action) +
                                   "; nothing more was sent to the chip");
    }
    record_.reason = "the output could not be written";
    return kExitFailed;
  }

  int Failed(const std::string& reason) {
    record_.reason = reason;
    return context_.Fail(kExitFailed, reason);
  }

  void Report(const std::vector<RegisterDifference>& differences) {
    record_.differingBits = DifferingBits(differences);
    differences_ = differences;
    if (context_.Format() == OutputFormat::Text) {
      PrintDifferencesText(context_.Out(), differences);
    }
  }

  void ShowDifferencesBefore(const ConfigurationWords& chipWords) {
    toWrite_ = CompareWithFile(file_, chipWords, nullptr);
    if (context_.Format() != OutputFormat::Text) {
      return;
    }
    std::ostream& out = context_.Out();
    if (toWrite_.empty()) {
      out << "registers 48 to 55 already hold the file's configuration\n";
    }
    for (const RegisterDifference& difference : toWrite_) {
      out << "to write: " << difference.name << " from " << HexWord(difference.read) << " to "
          << HexWord(difference.expected) << '\n';
    }
  }

  // The chip has reloaded from its EEPROM: register 48 as it came up, then
  // everything, and register 48 once more as the reading leaves it.
  int Verify() {
    link::SharedState& state = session_->State();
    link::InterfaceLink& link = session_->Link();
    const std::optional<std::uint16_t> reloaded48 =
        link.ReadRegister(state.ChipAddress, chip::kRegConfig0);
    const std::optional<ChipWords> read = reloaded48 ? ReadBackConfiguration(link) : std::nullopt;
    if (!read) {
      return Failed("the chip could not be read back after it reloaded its EEPROM");
    }
    ConfigurationWords registers = read->registers;
    registers[0] = *reloaded48;
    record_.readBack = FileBytesHex(registers);
    record_.eepromReadBack = FileBytesHex(read->eeprom);
    std::vector<RegisterDifference> differences = CompareWithFile(file_, registers, &read->eeprom);
    if (read->registers[0] != file_[0]) {
      differences.push_back({"register 48 after the reading", file_[0], read->registers[0]});
    }
    Report(differences);
    if (!differences.empty()) {
      return Failed(DifferenceSummary(differences));
    }
    step_ = kDone;
    record_.step = kDone.name;
    if (context_.Format() == OutputFormat::Text) {
      context_.Out() << "verified: registers 48 to 55 and EEPROM 0 to 7 equal the file\n";
    }
    return kExitSuccess;
  }

  void PrintJson(std::string_view result) {
    analysis::JsonWriter json;
    json.BeginObject(analysis::JsonWriter::Layout::Inline).Field("file", record_.file);
    ValueOrNull(json.Key("box"), record_.box);
    ValueOrNull(json.Key("address"), record_.address);
    json.Key("to_write").BeginArray();
    for (const RegisterDifference& difference : toWrite_) {
      json.BeginObject()
          .Field("register", difference.name)
          .Field("from", HexWord(difference.read))
          .Field("to", HexWord(difference.expected))
          .EndObject();
    }
    json.EndArray();
    WriteDifferencesJson(json, differences_);
    json.Field("result", result).Field("step", record_.step).Field("reason", record_.reason);
    json.EndObject();
    context_.PrintJson(json);
  }

  // Appends a record; false (told on stderr) when the log took none.
  bool Record(std::string_view event, std::string_view result) {
    if (!audit_) {
      return true;
    }
    record_.event = event;
    record_.result = result;
    record_.time = platform::IsoUtcText(epochMsNow_());
    std::string error;
    if (!audit_->Append(AuditLine(record_), error)) {
      context_.Fail(kExitFailed, "the audit log was not written: " + error);
      return false;
    }
    return true;
  }

  CommandContext& context_;
  ConfigurationWords file_;
  std::optional<AuditLog>& audit_;
  std::function<std::int64_t()> epochMsNow_;
  std::unique_ptr<Session> session_;
  AuditRecord record_;
  Step step_ = kOpen;
  std::vector<RegisterDifference> toWrite_;
  std::vector<RegisterDifference> differences_;
};

}  // namespace

int ProgramCommand(CommandContext& context) {
  ConfigurationWords file{};
  if (const int bad = ReadFileOperand(
          context, "program takes one configuration file: program FILE [--audit LOGFILE]", file);
      bad != kExitSuccess) {
    return bad;
  }
  const Invocation& args = context.Args();
  const std::string& fileName = args.words[1];
  // Opened first: a run that cannot be recorded does not start.
  std::optional<AuditLog> audit;
  if (const auto auditPath = args.Option("audit")) {
    std::string error;
    audit = AuditLog::Open(platform::PathFromText(*auditPath), error);
    if (!audit) {
      return context.Fail(kExitFailed, error);
    }
  }
  return ProgramRun(context, fileName, file, audit).Run();
}

}  // namespace orvexa::cli
