// The commands about the box itself: the device list, what is behind a box,
// and the chip supply.
#include <algorithm>

#include "analysis/JsonWriter.h"
#include "cli/Commands.h"
#include "cli/StreamDialogs.h"
#include "link/DeviceText.h"

namespace orvexa::cli {

namespace {

// The driver sets this flag for a device some program holds open.
constexpr std::uint32_t kOpenedFlag = 0x1;

struct DeviceRow {
  std::size_t index;
  std::string description;
  std::string serial;
  bool openElsewhere;
  bool orvexa;
};

void PrintDevices(CommandContext& context, const std::vector<DeviceRow>& rows) {
  std::ostream& out = context.Out();
  switch (context.Format()) {
    case OutputFormat::Text:
      for (const DeviceRow& row : rows) {
        out << row.index << "  " << (row.serial.empty() ? "-" : row.serial) << "  \""
            << row.description << "\"  " << (row.openElsewhere ? "open elsewhere" : "free")
            << (row.orvexa ? "  Orvexa box" : "") << '\n';
      }
      break;
    case OutputFormat::Csv:
      out << "index,description,serial,open_elsewhere,orvexa_box\n";
      for (const DeviceRow& row : rows) {
        out << row.index << ',' << CsvField(row.description) << ',' << CsvField(row.serial) << ','
            << (row.openElsewhere ? "yes" : "no") << ',' << (row.orvexa ? "yes" : "no") << '\n';
      }
      break;
    case OutputFormat::Json:
      for (const DeviceRow& row : rows) {
        analysis::JsonWriter json;
        json.BeginObject(analysis::JsonWriter::Layout::Inline)
            .Field("index", static_cast<int>(row.index))
            .Field("description", row.description)
            .Field("serial", row.serial)
            .Field("open_elsewhere", row.openElsewhere)
            .Field("orvexa_box", row.orvexa)
            .EndObject();
        out << json.Text();
      }
      break;
  }
}

}  // namespace

int ListCommand(CommandContext& context) {
  ftdi::FtDriver* driver = context.Driver();
  if (driver == nullptr) {
    return kExitNoBox;
  }
  StreamDialogs dialogs(context.Err());
  link::SharedState state;
  link::InterfaceLink link(state, *driver, context.Environment().clock, dialogs, {});
  if (link.RefreshDeviceCount() != FT_OK || link.FetchDeviceInfoList() != FT_OK) {
    return kExitFailed;
  }
  std::vector<DeviceRow> rows;
  for (std::size_t i = 0; i < state.DeviceInfoList.size(); ++i) {
    const FT_Device_Info_Node& node = state.DeviceInfoList[i];
    const std::string description = link::FieldText(node.Description);
    rows.push_back(
        {i, description, link::FieldText(node.SerialNumber), (node.Flags & kOpenedFlag) != 0,
         link::ContainsIgnoringCase(description, link::InterfaceLink::kInterfaceDescription)});
  }
  if (rows.empty()) {
    context.Err() << "orvexa-cli: no FTDI device found\n";
  }
  PrintDevices(context, rows);
  return kExitSuccess;
}

int InfoCommand(CommandContext& context) {
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode);
  if (!session) {
    return exitCode;
  }
  std::ostream& out = context.Out();
  out << "box: " << session->BoxSerial() << '\n';
  out << "supply: " << (*session->SupplyFound() ? "on" : "off") << '\n';
  exitCode = session->ServeChip(context.Args().common.address);
  std::vector<std::uint8_t> found = session->State().FoundAddresses;
  std::sort(found.begin(), found.end());
  out << "chips at: " << (found.empty() ? "none" : AddressList(found)) << '\n';
  if (exitCode != kExitSuccess) {
    return exitCode;
  }
  const link::SharedState& state = session->State();
  out << "chip address: " << int{state.ChipAddress} << '\n';
  out << "registers 48 to 55:";
  for (int reg = 48; reg <= 55; ++reg) {
    out << ' ' << HexWord(state.RegMirror[static_cast<std::size_t>(reg)]);
  }
  out << "\nEEPROM 0 to 7:";
  for (int reg = 0; reg <= 7; ++reg) {
    out << ' ' << HexWord(state.RegMirror[static_cast<std::size_t>(reg)]);
  }
  out << '\n';
  return kExitSuccess;
}

int PowerCommand(CommandContext& context) {
  const std::vector<std::string>& words = context.Args().words;
  if (words.size() != 2 || (words[1] != "on" && words[1] != "off" && words[1] != "status")) {
    return context.Usage("power takes one of: on, off, status");
  }
  int exitCode = kExitSuccess;
  std::unique_ptr<Session> session = context.OpenBox(exitCode);
  if (!session) {
    return exitCode;
  }
  session->KeepSupply();
  if (words[1] == "status") {
    context.Out() << (*session->SupplyFound() ? "on" : "off") << '\n';
    return kExitSuccess;
  }
  const bool on = words[1] == "on";
  session->SwitchSupply(on);
  const std::optional<bool> supply = session->QuerySupply();
  if (supply != on) {
    return context.Fail(
        kExitFailed, std::string("the chip supply could not be switched ") + (on ? "on" : "off"));
  }
  return kExitSuccess;
}

}  // namespace orvexa::cli
