// Every operation that talks to the chip, against every fault of the
// interface box: no operation outlasts the reply windows it may use, shows
// a message other than its own, lets a byte that did not come from the chip
// for that read into RegMirror, or writes the chip a value built from one;
// and once the fault is gone the window is back to a live readout.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "MainWindowFixture.h"
#include "widgets/GlyphButton.h"
#include "widgets/RadioGroup.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Registers = std::array<std::uint16_t, link::kRegisterCount>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kAddress = 5;
constexpr std::uint8_t kNewAddress = 9;

// The chip's registers: every word different and none of them the stale
// bytes' pattern. The EEPROM image holds the configuration, except that its
// first word lacks bit 14, so that programming it is a visible write.
Registers ChipImage() {
  Registers image{};
  for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
    image[reg] = static_cast<std::uint16_t>(0x0A00 + reg * 3);
  }
  const std::uint16_t config[8] = {
      0x4000 | kAddress, 0x1123, 0x0456, 0x0042, 0x5201, 0x5302, 0x5403, 0x5504};
  for (std::size_t k = 0; k < 8; ++k) {
    image[k] = config[k];
    image[48 + k] = config[k];
  }
  image[0] = kAddress;
  return image;
}

// What a configuration file loaded by the load row holds.
constexpr std::uint16_t kFileConfig[8] = {
    0x4000 | kAddress, 0x1777, 0x0111, 0x0043, 0x6201, 0x6302, 0x6403, 0x6504};

// Bytes that wait from before, long enough to pass for the reply to the
// operation's first command; the chip never holds the word they make.
constexpr std::uint8_t kStaleByte = 0x6E;
constexpr std::uint16_t kStaleWord = 0x6E6E;

// The reply windows, each with the millisecond of polling that notices its
// end; a register read waits for the driver's read time-out.
constexpr std::uint32_t kOutputsMs = 21;
constexpr std::uint32_t kShortMs = 21;  // supply query, parameters echo
constexpr std::uint32_t kScanMs = 1001;
constexpr std::uint32_t kRegReadMs = 2000;
constexpr std::uint32_t kRegWriteMs = 2001;
constexpr std::uint32_t kEepromWriteMs = 20 + kRegWriteMs;
constexpr std::uint32_t kReadAllMs = 4001;
// Register 48 read, written twice around the full read (power-down).
constexpr std::uint32_t kReloadMs = kRegReadMs + 2 * kRegWriteMs + kReadAllMs;

const std::string kReadFailure = "FT_Read - General IO error...";
const std::string kReadingFailed = "The reading was unsuccessful.";
const std::string kMoreThanOneChip = "It is not allowed to connected more than one Orvexa!";

enum class Fault {
  UnpluggedBefore,
  UnpluggedMidReply,
  Refused,
  NoReply,
  ShortReply,
  LongReply,
  GarbageBytes,
  StaleBytes,
};

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::UnpluggedBefore:
      return "UnpluggedBefore";
    case Fault::UnpluggedMidReply:
      return "UnpluggedMidReply";
    case Fault::Refused:
      return "Refused";
    case Fault::NoReply:
      return "NoReply";
    case Fault::ShortReply:
      return "ShortReply";
    case Fault::LongReply:
      return "LongReply";
    case Fault::GarbageBytes:
      return "GarbageBytes";
    case Fault::StaleBytes:
      return "StaleBytes";
  }
  return "";
}

bool Unplugs(Fault fault) {
  return fault == Fault::UnpluggedBefore || fault == Fault::UnpluggedMidReply;
}

void PrintTo(Fault fault, std::ostream* out) {
  *out << FaultName(fault);
}

class FaultMatrixTest;

struct Operation {
  const char* name;
  // Brings the window into the state the operation starts from; no fault yet.
  std::function<void(FaultMatrixTest&)> prepare;
  std::function<void(FaultMatrixTest&)> run;
  std::uint32_t phase;             // of the tick count's second when it starts
  std::uint32_t budgetMs;          // the windows of every command it may send
  std::size_t staleBytes;          // the length of its first command's reply
  std::set<std::string> messages;  // the only ones it may show
  // The registers it means to write, from the chip's registers before it.
  std::function<std::map<std::size_t, std::uint16_t>(const Registers&)> writes;
  bool writesRegisters;    // a refusing box is a fault for it
  bool mayLeaveUnpowered;  // it switches the supply, or reads its state
};

void PrintTo(const Operation& operation, std::ostream* out) {
  *out << operation.name;
}

class FaultMatrixTest : public MainWindowFixture,
                        public ::testing::WithParamInterface<std::tuple<Operation, Fault>> {
 protected:
  void SetUp() override {
    box_ = &driver_.AddBox("ORX001");
    chip_ = &box_->AddChip(kAddress);
    const Registers image = ChipImage();
    for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
      chip_->SetRegister(reg, image[reg]);
    }
    chip_->SetMagnet({.angleDegrees = 123.4, .agcGain = 9});
    Start();
    // Start-up's power-on loaded the configuration from the image.
    chip_->SetRegister(48, image[48]);
    TickAt(0);  // finds the chip and shows its configuration
    TickAt(500);
    ASSERT_EQ(form_->StatusPanelText(1), "Chip is powered");
    ASSERT_TRUE(form_->CbBeriSkoz->isChecked());
    ASSERT_EQ(state_.RegMirror[51], image[51]);
    ASSERT_TRUE(dialogs_.messages.empty());
  }

 public:
  // The rows of the table drive the window through these.
  using MainWindowFixture::dialogs_;
  using MainWindowFixture::form_;

  void TickAt(std::uint32_t phase) {
    clock_.AdvanceMs((phase + 1000 - clock_.TickCount() % 1000) % 1000);
    form_->Timer1Timer();
  }

  Registers ChipRegisters() {
    Registers registers{};
    for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
      registers[reg] = chip_->ReadRegister(reg);  // the outputs as computed now
    }
    return registers;
  }

  std::string ConfigurationFile() const {
    const std::filesystem::path path = folder_ / "matrix.orx";
    std::ofstream out(path, std::ios::binary);
    for (const std::uint16_t word : kFileConfig) {
      out.put(static_cast<char>(word & 0xFF)).put(static_cast<char>(word >> 8));
    }
    return path.string();
  }

  void ApplyFault(Fault fault, std::size_t staleBytes) {
    sim::BoxFaults& faults = box_->Faults();
    const auto spoilEveryReply = [&faults](sim::ReplyFault replyFault) {
      faults.replyFault = replyFault;
      faults.replyFaultCount = -1;
    };
    switch (fault) {
      case Fault::UnpluggedBefore:
        box_->Unplug();
        break;
      case Fault::UnpluggedMidReply:
        faults.unplugDuringNextReply = true;
        break;
      case Fault::Refused:
        faults.refuseWrites = true;
        break;
      case Fault::NoReply:
        spoilEveryReply(sim::ReplyFault::Drop);
        break;
      case Fault::ShortReply:
        spoilEveryReply(sim::ReplyFault::Truncate);
        break;
      case Fault::LongReply:
        spoilEveryReply(sim::ReplyFault::Long);
        break;
      case Fault::GarbageBytes:
        spoilEveryReply(sim::ReplyFault::Noise);
        break;
      case Fault::StaleBytes:
        box_->InjectStaleBytes(Bytes(staleBytes, kStaleByte));
        break;
    }
  }

  // What a user does once the fault is gone: plug the box back in, switch
  // the chip on when the window says it is off, tick continuous refresh
  // again. A box that was lost is noticed by one tick and opened again by
  // the next. Returns whether the chip had to be switched on.
  bool RecoverAsAUserWould() {
    box_->Faults() = {};
    box_->Plug();
    TickAt(0);
    if (form_->StatusPanelText(0) == "Interface not connected") {
      TickAt(0);
    }
    bool switchedOn = false;
    if (form_->StatusPanelText(1) == "Chip is not powered") {
      form_->BtnONClick();
      switchedOn = true;
      TickAt(0);
    }
    if (!form_->CbBeriSkoz->isChecked()) {
      form_->CbBeriSkoz->setChecked(true);
    }
    return switchedOn;
  }

  int OutputReads() const {
    return static_cast<int>(
        std::count_if(box_->CommandLog().begin(), box_->CommandLog().end(),
                      [](const sim::WireCommand& command) { return command.request[0] == 'V'; }));
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

void Nothing(FaultMatrixTest&) {}
std::map<std::size_t, std::uint16_t> NoWrites(const Registers&) {
  return {};
}

const Operation kOperations[] = {
    {.name = "ReadOutputs",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->Timer1Timer(); },
     .phase = 500,
     .budgetMs = kOutputsMs,
     .staleBytes = 8,
     .messages = {},
     .writes = NoWrites,
     .writesRegisters = false,
     .mayLeaveUnpowered = false},
    {.name = "ReadAll",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->ReloadConfiguration(); },
     .phase = 500,
     .budgetMs = kReloadMs,
     .staleBytes = 2,
     .messages = {kReadingFailed, kReadFailure},
     .writes = NoWrites,
     .writesRegisters = false,
     .mayLeaveUnpowered = false},
    {.name = "Scan",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->Timer1Timer(); },
     .phase = 0,
     .budgetMs = kScanMs + kReloadMs + kOutputsMs,
     .staleBytes = 2,
     .messages = {kMoreThanOneChip, kReadingFailed, kReadFailure},
     .writes = NoWrites,
     .writesRegisters = false,
     .mayLeaveUnpowered = false},
    {.name = "RegisterReadAndWrite",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->RgACC->SetItemIndex(5); },
     .phase = 500,
     .budgetMs = kRegReadMs + kRegWriteMs + kRegReadMs,
     .staleBytes = 2,
     .messages = {"Reslution change was unsuccessful.", kReadFailure},
     .writes =
         [](const Registers& chip) {
           return std::map<std::size_t, std::uint16_t>{
               {51, static_cast<std::uint16_t>((chip[51] & ~7) | 5)}};
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
    {.name = "SupplyOn",
     .prepare =
         [](FaultMatrixTest& t) {
           t.form_->BtnOFFClick();
           t.TickAt(500);
         },
     .run = [](FaultMatrixTest& t) { t.form_->BtnONClick(); },
     .phase = 500,
     .budgetMs = kShortMs + kShortMs + kScanMs + kReloadMs,
     .staleBytes = 1,
     .messages = {kMoreThanOneChip, kReadingFailed, kReadFailure},
     .writes =
         [](const Registers& chip) {
           // A chip that gets its supply loads its configuration from the image.
           std::map<std::size_t, std::uint16_t> loaded;
           for (std::size_t k = 0; k < 8; ++k) {
             loaded[48 + k] = chip[k];
           }
           return loaded;
         },
     .writesRegisters = false,
     .mayLeaveUnpowered = true},
    {.name = "SupplyOff",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->BtnOFFClick(); },
     .phase = 500,
     .budgetMs = kShortMs,
     .staleBytes = 1,
     .messages = {},
     .writes = NoWrites,
     .writesRegisters = false,
     .mayLeaveUnpowered = true},
    // The connection's set-up asks for the supply of a box plugged back in.
    {.name = "SupplyQuery",
     .prepare =
         [](FaultMatrixTest& t) {
           t.box_->Unplug();
           t.TickAt(500);
           t.box_->Plug();
         },
     .run = [](FaultMatrixTest& t) { t.form_->Timer1Timer(); },
     .phase = 500,
     .budgetMs = kShortMs + kShortMs,
     .staleBytes = 1,
     .messages = {},
     .writes = NoWrites,
     .writesRegisters = false,
     .mayLeaveUnpowered = true},
    {.name = "EepromProgram",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->BtnProgClick(); },
     .phase = 500,
     .budgetMs = 4 * kEepromWriteMs + kReadAllMs,
     .staleBytes = 1,
     .messages = {"Can not write to the EEPROM", "The data was not correctly written to the EEPROM",
                  kReadingFailed},
     .writes =
         [](const Registers& chip) {
           std::map<std::size_t, std::uint16_t> writes;
           for (std::size_t k = 0; k < 4; ++k) {
             writes[k] = chip[48 + k];
           }
           return writes;
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
    {.name = "EepromRead",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->BtnReadClick(); },
     .phase = 500,
     .budgetMs = kRegReadMs + kRegWriteMs + kRegReadMs + kEepromWriteMs + kReadAllMs + kRegWriteMs,
     .staleBytes = 2,
     .messages = {kReadingFailed, kReadFailure},
     .writes =
         [](const Registers& chip) {
           // Writing the first EEPROM word makes the configuration follow the image.
           std::map<std::size_t, std::uint16_t> writes;
           for (std::size_t k = 0; k < 8; ++k) {
             writes[48 + k] = chip[k];
           }
           return writes;
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
    {.name = "ConfigurationLoad",
     .prepare = [](FaultMatrixTest& t) { t.dialogs_.fileAnswers.push_back(t.ConfigurationFile()); },
     .run = [](FaultMatrixTest& t) { t.form_->BtnLoadClick(); },
     .phase = 500,
     .budgetMs = 8 * kRegWriteMs + 2 * kRegReadMs + kReloadMs,
     .staleBytes = 1,
     .messages = {"The configuration was not written to the chip.", kReadingFailed, kReadFailure},
     .writes =
         [](const Registers&) {
           std::map<std::size_t, std::uint16_t> writes;
           for (std::size_t k = 0; k < 8; ++k) {
             writes[48 + k] = kFileConfig[k];
           }
           return writes;
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
    {.name = "Zero",
     .prepare = Nothing,
     .run = [](FaultMatrixTest& t) { t.form_->BtnZeroCurrentPosClick(); },
     .phase = 500,
     .budgetMs = kOutputsMs + kRegReadMs + kRegWriteMs + kRegReadMs,
     .staleBytes = 8,
     .messages = {"The zero position change was unsuccessful.", kReadFailure},
     .writes =
         [](const Registers& chip) {
           return std::map<std::size_t, std::uint16_t>{
               {49, static_cast<std::uint16_t>((chip[49] & 0xF000) | (chip[33] & 0x0FFF))}};
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
    {.name = "Address",
     .prepare = [](FaultMatrixTest& t) { t.form_->EdNaslovCipa->setText("9"); },
     .run = [](FaultMatrixTest& t) { t.form_->BtnDolociNaslovClick(); },
     .phase = 500,
     .budgetMs = kRegReadMs + kRegWriteMs,
     .staleBytes = 2,
     .messages = {"The address change was unsuccessful.", kReadFailure},
     .writes =
         [](const Registers& chip) {
           return std::map<std::size_t, std::uint16_t>{
               {48, static_cast<std::uint16_t>((chip[48] & 0xFF80) | kNewAddress)}};
         },
     .writesRegisters = true,
     .mayLeaveUnpowered = false},
};

const Fault kFaults[] = {Fault::UnpluggedBefore, Fault::UnpluggedMidReply, Fault::Refused,
                         Fault::NoReply,         Fault::ShortReply,        Fault::LongReply,
                         Fault::GarbageBytes,    Fault::StaleBytes};

TEST_P(FaultMatrixTest, TheOperationFailsCleanlyAndTheNextTickRecovers) {
  const auto& [operation, fault] = GetParam();
  operation.prepare(*this);
  clock_.AdvanceMs((operation.phase + 1000 - clock_.TickCount() % 1000) % 1000);
  dialogs_.messages.clear();
  const Registers mirrorBefore = state_.RegMirror;
  const Registers chipBefore = ChipRegisters();
  const std::map<std::size_t, std::uint16_t> meant = operation.writes(chipBefore);

  ApplyFault(fault, operation.staleBytes);
  const std::uint32_t start = clock_.TickCount();
  operation.run(*this);
  const std::uint32_t elapsed = clock_.TickCount() - start;
  box_->Faults() = {};

  EXPECT_LE(elapsed, operation.budgetMs);

  std::set<std::string> shown;
  for (const platform::UserMessage& message : dialogs_.messages) {
    EXPECT_TRUE(operation.messages.contains(message.text)) << "unexpected: " << message.text;
    EXPECT_TRUE(shown.insert(message.text).second) << "shown twice: " << message.text;
  }
  const bool applies = operation.writesRegisters || fault != Fault::Refused;
  if (!applies) {
    EXPECT_TRUE(dialogs_.messages.empty()) << "a refusing box does not concern a mere read";
  }

  // Every word of RegMirror was there before, or came from the chip, or is
  // the file's that the operation loads.
  const Registers chipAfter = ChipRegisters();
  for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
    const std::uint16_t word = state_.RegMirror[reg];
    std::set<std::uint16_t> allowed = {mirrorBefore[reg], chipBefore[reg], chipAfter[reg]};
    if (std::string(operation.name) == "ConfigurationLoad" && reg >= 48) {
      allowed.insert(kFileConfig[reg - 48]);
    }
    EXPECT_TRUE(allowed.contains(word)) << "RegMirror[" << reg << "] = " << std::hex << word;
    EXPECT_NE(word, kStaleWord) << "RegMirror[" << reg << "]";
  }
  // Every register of the chip is as it was, or as the operation meant.
  for (std::size_t reg = 0; reg < link::kRegisterCount; ++reg) {
    if (reg >= 32 && reg < 36) {
      continue;  // the outputs are the chip's own
    }
    const auto intended = meant.find(reg);
    const bool asMeant = intended != meant.end() && chipAfter[reg] == intended->second;
    EXPECT_TRUE(chipAfter[reg] == chipBefore[reg] || asMeant)
        << "register " << reg << " = " << std::hex << chipAfter[reg];
  }
  // The window never believes a chip powered that is not.
  if (box_->Plugged() && state_.ChipPowered) {
    EXPECT_TRUE(box_->SupplyOn());
  }

  dialogs_.messages.clear();
  const bool switchedOn = RecoverAsAUserWould();
  EXPECT_TRUE(!switchedOn || Unplugs(fault) || operation.mayLeaveUnpowered)
      << "the chip had to be switched on again";
  box_->ClearRecord();
  TickAt(500);
  EXPECT_EQ(form_->StatusPanelText(0), "Interface connected");
  EXPECT_EQ(form_->StatusPanelText(1), "Chip is powered");
  EXPECT_EQ(OutputReads(), 1);
  ExpectReadoutOf(*chip_);
  EXPECT_TRUE(form_->RgACC->isEnabled()) << "one chip is served";
  EXPECT_TRUE(dialogs_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(kOperations),
                                            ::testing::ValuesIn(kFaults)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  FaultName(std::get<1>(row.param));
                         });

}  // namespace
}  // namespace orvexa::mainwindow
