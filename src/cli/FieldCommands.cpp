// Changing one thing of the chip's configuration as the main window does:
// a field by name and item, the bus address, the zero position. Each is
// read back and compared with what was written.
#include <algorithm>
#include <cctype>

#include "chip/AddressAndZero.h"
#include "chip/ConfigFields.h"
#include "chip/FieldEditing.h"
#include "chip/FieldItems.h"
#include "chip/RegisterMap.h"
#include "cli/ChangeReport.h"
#include "cli/Commands.h"

namespace orvexa::cli {

namespace {

constexpr auto kMaxZero = static_cast<std::uint32_t>(chip::kMaxZeroPosition);
constexpr auto kMaxAddress = static_cast<std::uint32_t>(chip::kMaxAddress);

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of a degree sign have where char is signed.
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
  // Strictly longer, so a text that is only the sign is not cut to an empty one that an empty
  // argument would match. The sign may take several bytes, hence the cut by its size.
  if (plain.size() > degree.size() && plain.ends_with(degree)) {
    plain.resize(plain.size() - degree.size());
  }
  return plain;
}

// Letter case is ignored. The result points into kConfigFields, so nobody has to free it; null
// means that no field has the name.
const chip::FieldDef* FieldNamed(std::string_view name) {
  for (const chip::FieldDef& def : chip::kConfigFields) {
    if (Lower(chip::FieldName(def.field)) == Lower(name)) {
      return &def;
    }
  }
  return nullptr;
}

// The index returned is the item number that EncodeItem and WriteFieldItem take. The sign is
// dropped from the item only, not from the typed text: "360" finds "360°", but "360°" does not
// find an item "360".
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

// Takes the whole register word, not the field's bits alone; DecodeItem picks those out.
std::string ItemText(const chip::FieldDef& def, std::uint16_t value) {
  return std::string(
      chip::ItemTexts(def.field)[static_cast<std::size_t>(chip::DecodeItem(def, value))]);
}

// The register as the chip holds it now, read once more after the write: the
// link's own read-back leaves the value written in place when it gets no
// answer, which would pass for a chip that kept the old value.
std::optional<std::uint16_t> ReadBack(CommandContext& context, Session& session, std::uint8_t reg) {
  // Asks at the ChipAddress the state holds at this moment, which is how the address command comes
  // to read at the new address. A missing answer is reported here, so callers only return
  // kExitFailed.
  const std::optional<std::uint16_t> value =
      session.Link().ReadRegister(session.State().ChipAddress, reg);
  if (!value) {
    context.Fail(kExitFailed, "register " + std::to_string(reg) +
                                  " was written but could not be read back: what the chip holds "
                                  "is not known");
  }
  return value;
}

}  // namespace

// The field and item are looked up before the chip is opened, so a typing error ends the command
// with the list of valid choices and no write.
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
  std::unique_ptr<Session> session = context.OpenChipToChange(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  const std::string name(chip::FieldName(def->field));
  // Copied before the write, because the mirror is where written values end up and the old item is
  // still to be printed.
  const std::uint16_t before = state.RegMirror[def->reg];
  // The expected register: the field's bits from the item, all others as before. With a mask of
  // 0x0300, 0x112C and item bits 0x0200 give 0x102C | 0x0200 = 0x122C.
  const auto written = static_cast<std::uint16_t>((before & ~def->mask) |
                                                  (chip::EncodeItem(*def, *item) & def->mask));
  chip::StepsBeforeWrite(state, def->field, *item);
  if (!chip::WriteFieldItem(session->Link(), def->field, *item)) {
    return context.Fail(kExitFailed, chip::FailureMessage(*def));
  }
  const std::optional<std::uint16_t> after = ReadBack(context, *session, def->reg);
  if (!after) {
    return kExitFailed;
  }
  // The whole register is compared, so a changed bit outside the field fails too. Both item texts
  // may then be the same, and only the hexadecimal words in the message show the difference.
  if (*after != written) {
    return context.Fail(kExitFailed, name + " reads back " + ItemText(*def, *after) +
                                         " (register " + std::to_string(def->reg) + " " +
                                         HexWord(*after) + "), not " + ItemText(*def, written) +
                                         " as written (" + HexWord(written) + ")");
  }
  PrintChanges(context, {{name, ItemText(*def, before), ItemText(*def, *after)}});
  return kExitSuccess;
}

// Moves the chip, then checks the move by reading register 48 at the new address. The clash with
// another chip has to be ruled out before the write.
int AddressCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  // A missing word, a surplus one and an unusable number all leave this empty and end in the same
  // usage message.
  const std::optional<std::uint32_t> address =
      words.size() == 2 ? ParseDecimal(words[1], kMaxAddress) : std::nullopt;
  if (!address) {
    return context.Usage("address takes the new bus address, 0 to 127");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChipToChange(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  // The search below is skipped for the address the chip has now, so asking for that one again is
  // not refused as taken.
  const std::vector<std::uint8_t>& found = state.FoundAddresses;
  // Two chips at one address answer over each other.
  if (*address != state.ChipAddress &&
      std::find(found.begin(), found.end(), *address) != found.end()) {
    return context.Fail(kExitFailed,
                        "another chip answers at bus address " + std::to_string(*address));
  }
  // Must be copied before SetChipAddress, after which the state's ChipAddress is the new address.
  const std::uint8_t before = state.ChipAddress;
  if (!chip::SetChipAddress(session->Link(), static_cast<std::uint8_t>(*address))) {
    return context.Fail(kExitFailed, chip::kAddressChangeFailedText);
  }
  // Read at the new address: only the chip that moved answers there.
  const std::uint16_t written = state.RegMirror[chip::kRegConfig0];
  const std::optional<std::uint16_t> after = ReadBack(context, *session, chip::kRegConfig0);
  if (!after) {
    return kExitFailed;
  }
  // Compares the full word, so the other bits of register 48 must have survived the change as
  // well.
  if (*after != written) {
    return context.Fail(kExitFailed, "register 48 reads back " + HexWord(*after) +
                                         " at bus address " + std::to_string(*address) + ", not " +
                                         HexWord(written) + " as written");
  }
  PrintChanges(context, {{"address", std::to_string(before), std::to_string(*address)}});
  return kExitSuccess;
}

// Sets the zero position to a given number or to where the chip stands now. Both ways meet in one
// expected word for register 49, which is checked against a fresh read.
int ZeroCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  const bool here = words.size() == 2 && words[1] == "here";
  // Past the next check, exactly one of here and zero is set. That is why the branches without
  // here can dereference zero.
  const std::optional<std::uint32_t> zero =
      words.size() == 2 && !here ? ParseDecimal(words[1], kMaxZero) : std::nullopt;
  if (!here && !zero) {
    return context.Usage("zero takes a position, 0 to 4095, or 'here'");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenChipToChange(exitCode);
  if (!session) {
    return exitCode;
  }
  link::SharedState& state = session->State();
  // Kept from before the change: its bits outside the zero position go into the expected word, and
  // its position is printed as the old one.
  const std::uint16_t before = state.RegMirror[chip::kRegConfig1];
  if (here) {
    const chip::ZeroResult result = chip::ZeroAtCurrentPosition(session->Link());
    if (result.outcome == chip::ZeroOutcome::NoOutputs) {
      return context.Fail(kExitFailed, "the position could not be read");
    }
    if (result.outcome == chip::ZeroOutcome::Refused) {
      return context.Fail(kExitFailed, chip::kZeroChangeFailedText);
    }
  } else if (!chip::SetZeroPosition(session->Link(), static_cast<std::uint16_t>(*zero))) {
    return context.Fail(kExitFailed, chip::kZeroChangeFailedText);
  }
  // Here: the absolute position the chip was zeroed at.
  const auto position = static_cast<std::uint16_t>(
      here ? state.RegMirror[chip::kRegAbsolutePosition] & chip::kPositionMask : *zero);
  // The position is put in without a shift, so it must fit the mask's bits. If the mask is 0x0FFF,
  // 0x1005 and position 291 (0x0123) give 0x1123.
  const auto written = static_cast<std::uint16_t>((before & ~chip::kZeroPositionMask) | position);
  const std::optional<std::uint16_t> after = ReadBack(context, *session, chip::kRegConfig1);
  if (!after) {
    return kExitFailed;
  }
  // This also fails when the position is right but another bit of register 49 changed.
  if (*after != written) {
    return context.Fail(kExitFailed, "the zero position reads back " +
                                         chip::ZeroPositionText(*after) + " (register 49 " +
                                         HexWord(*after) + "), not " +
                                         chip::ZeroPositionText(written) + " as written");
  }
  PrintChanges(context, {{"zero", chip::ZeroPositionText(before), chip::ZeroPositionText(*after)}});
  return kExitSuccess;
}

}  // namespace orvexa::cli
