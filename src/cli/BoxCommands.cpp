// The commands about the box itself: the device list, what is behind a box,
// and the chip supply.
#include <algorithm>

#include "analysis/JsonWriter.h"
#include "cli/ChangeReport.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/StreamDialogs.h"
#include "link/DeviceText.h"

namespace orvexa::cli {

namespace {

// The driver sets this flag for a device some program holds open.
constexpr std::uint32_t kOpenedFlag = 0x1;

// One FTDI device as the list prints it, with both flags already worked out, so that the three
// formats cannot differ in how they judge a device.
struct DeviceRow {
  // Position in the driver's list, counted from 0.
  std::size_t index;
  std::string description;
  std::string serial;
  bool openElsewhere;
  bool orvexa;
};

// The same columns in the same order in every format.
void PrintDevices(CommandContext& context, const std::vector<DeviceRow>& rows) {
  std::ostream& out = context.Out();
  // The header goes out before the rows and also without any, so an empty list is still a CSV
  // table with named columns.
  if (context.Format() == OutputFormat::Csv) {
    out << "index,description,serial,open_elsewhere,orvexa_box\n";
  }
  for (const DeviceRow& row : rows) {
    switch (context.Format()) {
      case OutputFormat::Text:
        // An empty serial number becomes "-" here to keep the column visible; CSV and JSON leave
        // it empty.
        out << row.index << "  \"" << row.description << "\"  "
            << (row.serial.empty() ? "-" : row.serial) << "  "
            << (row.openElsewhere ? "open elsewhere" : "free") << (row.orvexa ? "  Orvexa box" : "")
            << '\n';
        break;
      case OutputFormat::Csv:
        out << row.index << ',' << CsvField(row.description) << ',' << CsvField(row.serial) << ','
            << (row.openElsewhere ? "yes" : "no") << ',' << (row.orvexa ? "yes" : "no") << '\n';
        break;
      case OutputFormat::Json: {
        analysis::JsonWriter json;
        json.BeginObject(analysis::JsonWriter::Layout::Inline)
            .Field("index", static_cast<int>(row.index))
            .Field("description", row.description)
            .Field("serial", row.serial)
            .Field("open_elsewhere", row.openElsewhere)
            .Field("orvexa_box", row.orvexa)
            .EndObject();
        context.PrintJson(json);
        break;
      }
    }
  }
}

// Both results view string literals, so they stay valid after the call.
std::string_view OnOff(bool on) {
  return on ? "on" : "off";
}

// What info found; the chip's part stays empty when no chip was served.
struct BoxInfo {
  std::string box;
  bool supply = false;
  // Filled also when no chip was served, for example when the addresses found leave the choice
  // open.
  std::vector<std::uint8_t> chips;
  // Decides whether the chip's part is known: registers and eeprom are filled together with it,
  // never without it.
  std::optional<std::uint8_t> chipAddress;
  std::vector<std::uint16_t> registers;  // 48 to 55
  std::vector<std::uint16_t> eeprom;     // 0 to 7
};

// The separator goes before a word once the text holds something, so there is none at either end,
// and an empty list gives an empty text.
std::string HexWords(const std::vector<std::uint16_t>& words, char separator) {
  std::string text;
  for (const std::uint16_t word : words) {
    text += (text.empty() ? "" : std::string(1, separator)) + HexWord(word);
  }
  return text;
}

// A chip that was not served looks different per format: text leaves its three lines out, CSV
// keeps the rows with empty values, and JSON has null for the address and two empty arrays.
void PrintInfo(CommandContext& context, const BoxInfo& info) {
  std::ostream& out = context.Out();
  std::string chips;
  for (const std::uint8_t chip : info.chips) {
    // std::to_string widens the byte to an int, so addresses 3 and 65 give "3 65" and not the
    // character with code 65.
    chips += (chips.empty() ? "" : " ") + std::to_string(chip);
  }
  const std::string address = info.chipAddress ? std::to_string(*info.chipAddress) : "";
  switch (context.Format()) {
    case OutputFormat::Text:
      out << "box: " << info.box << "\nsupply: " << OnOff(info.supply)
          << "\nchips at: " << (info.chips.empty() ? "none" : AddressList(info.chips)) << '\n';
      if (info.chipAddress) {
        out << "chip address: " << address
            << "\nregisters 48 to 55: " << HexWords(info.registers, ' ')
            << "\nEEPROM 0 to 7: " << HexWords(info.eeprom, ' ') << '\n';
      }
      break;
    case OutputFormat::Csv:
      // The chips and words are parted by spaces, not commas, so that each list stays within the
      // one value column.
      out << "name,value\nbox," << CsvField(info.box) << "\nsupply," << OnOff(info.supply)
          << "\nchips," << chips << "\nchip_address," << address << "\nregisters,"
          << HexWords(info.registers, ' ') << "\neeprom," << HexWords(info.eeprom, ' ') << '\n';
      break;
    case OutputFormat::Json: {
      analysis::JsonWriter json;
      json.BeginObject(analysis::JsonWriter::Layout::Inline)
          .Field("box", info.box)
          .Field("supply", OnOff(info.supply));
      json.Key("chips").BeginArray();
      for (const std::uint8_t chip : info.chips) {
        // Widened to int so that the address is passed as a number and not as a character type.
        json.Value(int{chip});
      }
      json.EndArray();
      // The address is converted by hand because both branches must give the same type, an
      // optional int.
      ValueOrNull(json.Key("chip_address"),
                  info.chipAddress ? std::optional<int>(*info.chipAddress) : std::nullopt);
      // Pairs of key and pointer let one loop write both arrays without copying the vectors.
      for (const auto& [key, words] :
           {std::pair{"registers", &info.registers}, std::pair{"eeprom", &info.eeprom}}) {
        json.Key(key).BeginArray();
        for (const std::uint16_t word : *words) {
          json.Value(HexWord(word));
        }
        json.EndArray();
      }
      json.EndObject();
      context.PrintJson(json);
      break;
    }
  }
}

}  // namespace

// Lists without opening a box: the devices are read into rows, printed, and only then judged for
// the exit code.
int ListCommand(CommandContext& context) {
  ftdi::FtDriver* driver = context.Driver();
  if (driver == nullptr) {
    return context.NoDriverExitCode();
  }
  StreamDialogs dialogs(context.Err());
  link::SharedState state;
  link::InterfaceLink link(state, *driver, context.Environment().clock, dialogs, {});
  // The count is asked before the list, and a failed count skips the list.
  if (link.RefreshDeviceCount() != FT_OK || link.FetchDeviceInfoList() != FT_OK) {
    return context.Fail(kExitNoBox, "the FTDI devices could not be listed");
  }
  std::vector<DeviceRow> rows;
  for (std::size_t i = 0; i < state.DeviceInfoList.size(); ++i) {
    const FT_Device_Info_Node& node = state.DeviceInfoList[i];
    const std::string description = link::FieldText(node.Description);
    // The flag is tested as one bit, so Flags of 0x3 count as open too. Whether it is an Orvexa
    // box is judged by the description alone, in any case of letters.
    rows.push_back(
        {i, description, link::FieldText(node.SerialNumber), (node.Flags & kOpenedFlag) != 0,
         link::ContainsIgnoringCase(description, link::InterfaceLink::kInterfaceDescription)});
  }
  // Printed before the checks below, so stdout holds what was found even when the exit code is 3.
  PrintDevices(context, rows);
  // A station's self-check asks whether its box is there.
  if (!context.DriverProblem().empty()) {
    return kExitNoBox;
  }
  if (rows.empty()) {
    return context.Fail(kExitNoBox, "no FTDI device found");
  }
  // std::none_of is also true for an empty list, so the check for no device at all has to come
  // first to give its own message.
  if (std::none_of(rows.begin(), rows.end(), [](const DeviceRow& row) { return row.orvexa; })) {
    return context.Fail(kExitNoBox, "no Orvexa interface box among the " +
                                        std::to_string(rows.size()) + " FTDI devices");
  }
  return kExitSuccess;
}

int InfoCommand(CommandContext& context) {
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode);
  if (!session) {
    return exitCode;
  }
  BoxInfo info;
  info.box = session->BoxSerial();
  info.supply = *session->SupplyFound();
  // A failure does not return here: the box, the supply and the chips found are still printed, and
  // this code is returned at the end.
  exitCode = session->ServeChip(context.Args().common.address);
  info.chips = session->State().FoundAddresses;
  // Sorts the copy, which leaves the session's own list in its order.
  std::sort(info.chips.begin(), info.chips.end());
  if (exitCode == kExitSuccess) {
    const link::SharedState& state = session->State();
    info.chipAddress = state.ChipAddress;
    // RegMirror holds both parts: the EEPROM words from index 0 and the registers from 48. The end
    // is exclusive, so 48 to 56 gives the eight words 48 to 55.
    info.registers.assign(state.RegMirror.begin() + 48, state.RegMirror.begin() + 56);
    info.eeprom.assign(state.RegMirror.begin(), state.RegMirror.begin() + 8);
  }
  PrintInfo(context, info);
  return exitCode;
}

int PowerCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  // Checked before the box is opened, so a mistyped word touches no hardware. The command's own
  // name is words[0], hence the size of 2.
  if (words.size() != 2 || (words[1] != "on" && words[1] != "off" && words[1] != "status")) {
    return context.Usage("power takes one of: on, off, status");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode);
  if (!session) {
    return exitCode;
  }
  // Comes before any switching: other commands put the supply back as found, while here it has to
  // stay as the command leaves it.
  session->KeepSupply();
  const bool found = *session->SupplyFound();
  if (words[1] == "status") {
    switch (context.Format()) {
      case OutputFormat::Text:
        context.Out() << OnOff(found) << '\n';
        break;
      case OutputFormat::Csv:
        context.Out() << "supply\n" << OnOff(found) << '\n';
        break;
      case OutputFormat::Json: {
        analysis::JsonWriter json;
        json.BeginObject(analysis::JsonWriter::Layout::Inline)
            .Field("supply", OnOff(found))
            .EndObject();
        context.PrintJson(json);
        break;
      }
    }
    return kExitSuccess;
  }
  const bool on = words[1] == "on";
  session->SwitchSupply(on);
  // The box is asked again, and its answer rather than the switching call decides about success.
  const std::optional<bool> supply = session->QuerySupply();
  // An empty optional differs from both true and false, so a query without an answer counts as a
  // failure as well.
  if (supply != on) {
    return context.Fail(
        kExitFailed, std::string("the chip supply could not be switched ") + (on ? "on" : "off"));
  }
  // Printed also when nothing had to change: "power on" with the supply already on gives "supply:
  // on -> on".
  PrintChanges(context, {{"supply", std::string(OnOff(found)), std::string(OnOff(on))}});
  return kExitSuccess;
}

}  // namespace orvexa::cli
