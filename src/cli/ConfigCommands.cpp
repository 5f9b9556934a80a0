// The chip's configuration as a whole: showing it, and saving and loading
// the configuration file as the main window does.
#include <filesystem>
#include <system_error>

#include "analysis/JsonWriter.h"
#include "chip/AddressAndZero.h"
#include "chip/ConfigFields.h"
#include "chip/ConfigurationFile.h"
#include "chip/ConfigurationReading.h"
#include "chip/FieldItems.h"
#include "chip/RegisterMap.h"
#include "cli/ChangeReport.h"
#include "cli/ChipReadBack.h"
#include "cli/Commands.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

// DecodeItem's result indexes the field's text table with no range check, so the two must agree on
// how items are numbered. The value comes from the register mirror; nothing is read from the chip
// here.
std::string_view HeldItem(const chip::FieldDef& def, const link::SharedState& state) {
  return chip::ItemTexts(
      def.field)[static_cast<std::size_t>(chip::DecodeItem(def, state.RegMirror[def.reg]))];
}

// Reads only the mirror, so the registers must be in the state before the call. Each format gives
// the same things in the same order: address, zero position, fields by item, then the raw
// registers.
void ShowConfiguration(CommandContext& context, const link::SharedState& state) {
  std::ostream& out = context.Out();
  const std::string address = chip::AddressText(state.RegMirror[chip::kRegConfig0]);
  const std::string zero = chip::ZeroPositionText(state.RegMirror[chip::kRegConfig1]);
  switch (context.Format()) {
    case OutputFormat::Text:
      out << "address  " << address << "\nzero  " << zero << '\n';
      for (const chip::FieldDef& def : chip::kConfigFields) {
        out << chip::FieldName(def.field) << "  " << HeldItem(def, state) << '\n';
      }
      // Both ends are included: eight 16-bit registers, which are the 16 bytes of a configuration
      // file.
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        out << "register " << reg << "  " << HexWord(state.RegMirror[reg]) << '\n';
      }
      break;
    case OutputFormat::Csv:
      out << "name,value\naddress," << address << "\nzero," << zero << '\n';
      // Only the item texts go through CsvField; the field names and hexadecimal words are written
      // bare and so must stay free of commas and quotes.
      for (const chip::FieldDef& def : chip::kConfigFields) {
        out << chip::FieldName(def.field) << ',' << CsvField(HeldItem(def, state)) << '\n';
      }
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        out << "register " << reg << ',' << HexWord(state.RegMirror[reg]) << '\n';
      }
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      // std::stoi makes the two texts numbers again, so that the JSON holds them unquoted. It
      // throws on a text that does not start with a number, so both text helpers must keep giving
      // plain decimals.
      json.BeginObject(analysis::JsonWriter::Layout::Inline)
          .Field("address", std::stoi(address))
          .Field("zero", std::stoi(zero));
      for (const chip::FieldDef& def : chip::kConfigFields) {
        json.Field(chip::FieldName(def.field), HeldItem(def, state));
      }
      json.Key("registers").BeginArray();
      // The array carries no register numbers: element 0 is register 48 and element 7 is register
      // 55.
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        json.Value(HexWord(state.RegMirror[reg]));
      }
      json.EndArray().EndObject();
      context.PrintJson(json);
      break;
    }
  }
}

// The words shown are taken from the same mirror the file was encoded from; the file is not read
// again.
void PrintSaved(CommandContext& context, const std::string& fileName,
                const link::SharedState& state) {
  std::ostream& out = context.Out();
  std::string words;
  for (std::size_t reg = 48; reg <= 55; ++reg) {
    words += (words.empty() ? "" : " ") + HexWord(state.RegMirror[reg]);
  }
  switch (context.Format()) {
    case OutputFormat::Text:
      out << "saved " << fileName << ": " << words << '\n';
      break;
    case OutputFormat::Csv:
      out << "saved,registers\n" << CsvField(fileName) << ',' << words << '\n';
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      json.BeginObject(analysis::JsonWriter::Layout::Inline).Field("saved", fileName);
      json.Key("registers").BeginArray();
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        json.Value(HexWord(state.RegMirror[reg]));
      }
      json.EndArray().EndObject();
      context.PrintJson(json);
      break;
    }
  }
}

// symlink_status does not follow links, so a link whose target is gone also counts as an existing
// file and needs --force. The mirror that opening the chip leaves in the session is what gets
// saved.
int SaveConfiguration(CommandContext& context, const std::string& fileName) {
  const std::filesystem::path path = platform::PathFromText(fileName);
  std::error_code error;
  // Typed for the file to program from, a name must not cost the master
  // file; checked before the box is opened.
  if (!context.Args().Flag("force") &&
      std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    return context.Fail(kExitFailed,
                        fileName + " exists already; not overwritten (--force replaces it)");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  // The result is the error text, and an empty one means the file was written. Success is
  // therefore printed only after this check.
  const std::string written =
      platform::WriteFileAtomically(path, chip::EncodeConfiguration(session->State().RegMirror));
  if (!written.empty()) {
    return context.Fail(kExitFailed, written);
  }
  PrintSaved(context, fileName, session->State());
  return kExitSuccess;
}

// The order matters: the file is judged before the box is opened, the bus address before the
// mirror changes, and the old words are kept before the new ones replace them. Success is returned
// only if the registers read back equal the file.
int LoadConfiguration(CommandContext& context, const std::string& fileName) {
  chip::ConfigurationFileContent content;
  if (const int bad = ReadWholeConfiguration(context, fileName, content); bad != kExitSuccess) {
    return bad;
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChipToChange(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  link::InterfaceLink& link = session->Link();
  // Has to come before PutConfiguration, so that a refusal leaves both the mirror and the chip as
  // they were.
  if (const std::optional<std::uint8_t> taken = chip::AddressTakenOnBus(state, content)) {
    return context.Fail(kExitFailed, fileName + " would move the chip to bus address " +
                                         std::to_string(*taken) +
                                         ", where another chip answers; nothing was written");
  }
  // A copy, because the next call puts the file's words into the state and the old ones are needed
  // for the change list and the address note.
  const ConfigurationWords before = WordsAt(state, chip::kRegConfig0);
  // WriteConfiguration is given only the link, so the file's words must be in the shared state
  // first.
  chip::PutConfiguration(state, content.words);
  if (!chip::WriteConfiguration(link)) {
    // What the chip holds now is some of the file and some of before.
    chip::ReadConfiguration(link);
    return context.Fail(kExitFailed, chip::kConfigurationNotWrittenText);
  }
  // The new words are already written at this point; a failed read-back reports that and undoes
  // nothing.
  const std::optional<ChipWords> after = ReadBackConfiguration(link);
  if (!after) {
    return context.Fail(kExitFailed,
                        "the configuration was written, but the chip could not be read back");
  }
  // Compares the old words with what the chip returned, not with the file. If the second word goes
  // from 0x112C to 0x132C, k is 1 and the entry is "register 49" with those two words.
  std::vector<Change> changes;
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (before[k] != after->registers[k]) {
      changes.push_back({"register " + std::to_string(chip::kRegConfig0 + k), HexWord(before[k]),
                         HexWord(after->registers[k])});
    }
  }
  // Printed before the comparison with the file, so the user sees what changed even when the load
  // then ends as failed.
  PrintChanges(context, changes);
  ConfigurationWords file{};
  std::copy(content.words.begin(), content.words.end(), file.begin());
  const std::vector<RegisterDifference> differences =
      CompareWithFile(file, after->registers, nullptr);
  // Every difference gets its own message; the exit code is returned once, after the loop.
  for (const RegisterDifference& difference : differences) {
    context.Fail(kExitFailed, "reads back different: " + difference.Text());
  }
  if (!differences.empty()) {
    return kExitFailed;
  }
  if (changes.empty()) {
    context.Note("registers 48 to 55 held the file's configuration already");
  }
  // The old address is masked out of register 48 as it was before the load, since the state's
  // ChipAddress is by now the one the chip is reached at.
  if ((before[0] & chip::kAddressMask) != state.ChipAddress) {
    context.Note("the chip now answers at bus address " + std::to_string(state.ChipAddress));
  }
  return kExitSuccess;
}

int NotAConfiguration(CommandContext& context, const std::string& fileName, std::uintmax_t bytes) {
  return context.Fail(kExitUsage, fileName + ": not a configuration file (" +
                                      std::to_string(bytes) +
                                      " bytes; a configuration file has 16)");
}

}  // namespace

// The content may be used only when this returns kExitSuccess. A wrong length found from the
// file's size returns before the content is touched; later failures leave in it whatever the
// reader produced.
int ReadWholeConfiguration(CommandContext& context, const std::string& fileName,
                           chip::ConfigurationFileContent& content) {
  const std::filesystem::path path = platform::PathFromText(fileName);
  // Only a whole configuration reaches the chip: a file of another length,
  // odd or even, is something else or a configuration cut short.
  std::error_code error;
  // Only a regular file is measured beforehand: one of 15 bytes is turned away here without being
  // read. Something like a pipe, or a file whose size cannot be had, goes on to the reader and the
  // check after it.
  if (std::filesystem::is_regular_file(path, error)) {
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (!error && bytes != chip::kConfigurationFileBytes) {
      return NotAConfiguration(context, fileName, bytes);
    }
  }
  content = chip::ReadConfigurationFile(path);
  if (!content.error.empty()) {
    return context.Fail(kExitUsage, content.error);
  }
  // Catches what could not be measured beforehand, and so reports the byte count the reader noted.
  if (!chip::IsSavedConfiguration(content)) {
    return NotAConfiguration(context, fileName, content.fileBytes);
  }
  return kExitSuccess;
}

// Expects the command word and one file name. The caller's words are filled only on success; on
// any failure they stay as they were and the message has been given.
int ReadFileOperand(CommandContext& context, std::string_view usage, ConfigurationWords& file) {
  const std::vector<std::string>& words = context.Args().words;
  if (words.size() != 2) {
    return context.Usage(usage);
  }
  chip::ConfigurationFileContent content;
  if (const int bad = ReadWholeConfiguration(context, words[1], content); bad != kExitSuccess) {
    return bad;
  }
  std::copy(content.words.begin(), content.words.end(), file.begin());
  return kExitSuccess;
}

int ConfigCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  // True only with a file name present, so "config save --force" without one gets the --force
  // message and not the general usage text.
  const bool save = words.size() == 3 && words[1] == "save";
  if (context.Args().Flag("force") && !save) {
    return context.Usage("only 'config save' takes --force");
  }
  if (words.size() == 2 && words[1] == "show") {
    // Starts as success and is replaced when the chip cannot be opened, so the one return below
    // serves both cases.
    int exitCode = kExitSuccess;
    std::unique_ptr<Session> session = context.OpenChip(exitCode);
    if (session) {
      ShowConfiguration(context, session->State());
    }
    return exitCode;
  }
  if (save) {
    return SaveConfiguration(context, words[2]);
  }
  if (words.size() == 3 && words[1] == "load") {
    return LoadConfiguration(context, words[2]);
  }
  return context.Usage("config takes: show, save FILE or load FILE");
}

}  // namespace orvexa::cli
