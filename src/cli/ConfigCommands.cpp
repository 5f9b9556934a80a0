// The chip's configuration: showing it, saving and loading the
// configuration file, and changing one field, the bus address or the zero
// position, each as the main window does it.
#include <algorithm>
#include <cctype>

#include "analysis/JsonWriter.h"
#include "chip/AddressAndZero.h"
#include "chip/ConfigFields.h"
#include "chip/ConfigurationFile.h"
#include "chip/ConfigurationReading.h"
#include "chip/FieldEditing.h"
#include "chip/FieldItems.h"
#include "chip/RegisterMap.h"
#include "cli/Commands.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

constexpr auto kMaxZero = static_cast<std::uint32_t>(chip::kMaxZeroPosition);
constexpr auto kMaxAddress = static_cast<std::uint32_t>(chip::kMaxAddress);

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// "360°" is also "360": the degree sign is hard to type.
std::string WithoutDegreeSign(std::string_view text) {
  std::string plain(text);
  const std::string degree = "°";
  if (plain.size() > degree.size() && plain.ends_with(degree)) {
    plain.resize(plain.size() - degree.size());
  }
  return plain;
}

const chip::FieldDef* FieldNamed(std::string_view name) {
  for (const chip::FieldDef& def : chip::kConfigFields) {
    if (Lower(chip::FieldName(def.field)) == Lower(name)) {
      return &def;
    }
  }
  return nullptr;
}

std::optional<int> ItemNamed(const chip::FieldDef& def, std::string_view text) {
  const auto items = chip::ItemTexts(def.field);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (Lower(items[i]) == Lower(text) || Lower(WithoutDegreeSign(items[i])) == Lower(text)) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

std::string ItemChoices(const chip::FieldDef& def) {
  std::string text;
  for (const std::string_view item : chip::ItemTexts(def.field)) {
    text += (text.empty() ? "\"" : ", \"") + std::string(item) + "\"";
  }
  return text;
}

std::string FieldChoices() {
  std::string text;
  for (const chip::FieldDef& def : chip::kConfigFields) {
    text += (text.empty() ? "" : ", ") + std::string(chip::FieldName(def.field));
  }
  return text;
}

std::string_view HeldItem(const chip::FieldDef& def, const link::SharedState& state) {
  return chip::ItemTexts(
      def.field)[static_cast<std::size_t>(chip::DecodeItem(def, state.RegMirror[def.reg]))];
}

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
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        out << "register " << reg << "  " << HexWord(state.RegMirror[reg]) << '\n';
      }
      break;
    case OutputFormat::Csv:
      out << "name,value\naddress," << address << "\nzero," << zero << '\n';
      for (const chip::FieldDef& def : chip::kConfigFields) {
        out << chip::FieldName(def.field) << ',' << CsvField(HeldItem(def, state)) << '\n';
      }
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        out << "register " << reg << ',' << HexWord(state.RegMirror[reg]) << '\n';
      }
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      json.BeginObject(analysis::JsonWriter::Layout::Inline)
          .Field("address", std::stoi(address))
          .Field("zero", std::stoi(zero));
      for (const chip::FieldDef& def : chip::kConfigFields) {
        json.Field(chip::FieldName(def.field), HeldItem(def, state));
      }
      json.Key("registers").BeginArray(analysis::JsonWriter::Layout::Inline);
      for (std::size_t reg = 48; reg <= 55; ++reg) {
        json.Value(HexWord(state.RegMirror[reg]));
      }
      json.EndArray().EndObject();
      out << json.Text();
      break;
    }
  }
}

int SaveConfiguration(CommandContext& context, const std::string& fileName) {
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  const std::string error = platform::WriteFileAtomically(
      platform::PathFromText(fileName), chip::EncodeConfiguration(session->State().RegMirror));
  if (!error.empty()) {
    return context.Fail(kExitFailed, error);
  }
  return kExitSuccess;
}

int LoadConfiguration(CommandContext& context, const std::string& fileName) {
  std::vector<std::uint16_t> words;
  if (const int bad = ReadWholeConfiguration(context, fileName, words); bad != kExitSuccess) {
    return bad;
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  const std::uint8_t before = state.ChipAddress;
  chip::PutConfiguration(state, words);
  if (!chip::WriteConfiguration(session->Link())) {
    context.Err() << "orvexa-cli: " << chip::kConfigurationNotWrittenText << '\n';
    // What the chip holds now is some of the file and some of before.
    chip::ReadConfiguration(session->Link());
    return kExitFailed;
  }
  if (state.ChipAddress != before) {
    context.Err() << "orvexa-cli: the chip now answers at bus address " << int{state.ChipAddress}
                  << '\n';
  }
  return kExitSuccess;
}

}  // namespace

int ReadWholeConfiguration(CommandContext& context, const std::string& fileName,
                           std::vector<std::uint16_t>& words) {
  const chip::ConfigurationFileContent content =
      chip::ReadConfigurationFile(platform::PathFromText(fileName));
  if (!content.error.empty()) {
    return context.Fail(kExitUsage, content.error);
  }
  // Only a whole configuration reaches the chip: a file of another length is
  // something else, or a configuration cut short.
  if (!chip::IsSavedConfiguration(content)) {
    return context.Fail(kExitUsage, fileName + ": not a configuration file (" +
                                        std::to_string(content.fileBytes) +
                                        " bytes; a configuration file has 16)");
  }
  words = content.words;
  return kExitSuccess;
}

int ConfigCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  if (words.size() == 2 && words[1] == "show") {
    int exitCode = kExitSuccess;
    std::unique_ptr<Session> session = context.OpenChip(exitCode);
    if (session) {
      ShowConfiguration(context, session->State());
    }
    return exitCode;
  }
  if (words.size() == 3 && words[1] == "save") {
    return SaveConfiguration(context, words[2]);
  }
  if (words.size() == 3 && words[1] == "load") {
    return LoadConfiguration(context, words[2]);
  }
  return context.Usage("config takes: show, save FILE or load FILE");
}

int SetCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  if (words.size() != 3) {
    return context.Usage("set takes a field and an item: set FIELD ITEM");
  }
  const chip::FieldDef* def = FieldNamed(words[1]);
  if (def == nullptr) {
    return context.Usage("unknown field '" + words[1] + "' (fields: " + FieldChoices() + ")");
  }
  const std::optional<int> item = ItemNamed(*def, words[2]);
  if (!item) {
    return context.Usage(std::string(chip::FieldName(def->field)) + " has no item '" + words[2] +
                         "' (items: " + ItemChoices(*def) + ")");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  chip::StepsBeforeWrite(session->State(), def->field, *item);
  if (!chip::WriteFieldItem(session->Link(), def->field, *item)) {
    return context.Fail(kExitFailed, chip::FailureMessage(*def));
  }
  return kExitSuccess;
}

int AddressCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  const std::optional<std::uint32_t> address =
      words.size() == 2 ? ParseDecimal(words[1], kMaxAddress) : std::nullopt;
  if (!address) {
    return context.Usage("address takes the new bus address, 0 to 127");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  const std::vector<std::uint8_t>& found = state.FoundAddresses;
  // Two chips at one address answer over each other.
  if (*address != state.ChipAddress &&
      std::find(found.begin(), found.end(), *address) != found.end()) {
    return context.Fail(kExitFailed,
                        "another chip answers at bus address " + std::to_string(*address));
  }
  if (!chip::SetChipAddress(session->Link(), static_cast<std::uint8_t>(*address))) {
    return context.Fail(kExitFailed, chip::kAddressChangeFailedText);
  }
  return kExitSuccess;
}

int ZeroCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  const bool here = words.size() == 2 && words[1] == "here";
  const std::optional<std::uint32_t> zero =
      words.size() == 2 && !here ? ParseDecimal(words[1], kMaxZero) : std::nullopt;
  if (!here && !zero) {
    return context.Usage("zero takes a position, 0 to 4095, or 'here'");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChip(exitCode);
  if (!session) {
    return exitCode;
  }
  if (here) {
    const chip::ZeroResult result = chip::ZeroAtCurrentPosition(session->Link());
    if (result.outcome == chip::ZeroOutcome::NoOutputs) {
      return context.Fail(kExitFailed, "the position could not be read");
    }
    if (result.outcome == chip::ZeroOutcome::Refused) {
      return context.Fail(kExitFailed, chip::kZeroChangeFailedText);
    }
    context.Out() << result.zeroText << '\n';
    return kExitSuccess;
  }
  if (!chip::SetZeroPosition(session->Link(), static_cast<std::uint16_t>(*zero))) {
    return context.Fail(kExitFailed, chip::kZeroChangeFailedText);
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
