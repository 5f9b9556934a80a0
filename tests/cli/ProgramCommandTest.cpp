// program: the whole proven sequence, its report and its audit log.
#include <gtest/gtest.h>

#include <functional>

#include "CliFixture.h"
#include "JsonReader.h"
#include "cli/Sha256.h"
#include "ftdi/ForwardingDriver.h"

namespace orvexa::testing {
namespace {

// Runs `program` on a virtual chip and checks three things against each other: what the chip holds
// afterwards, what the run prints, and what it appends to the audit log. SetUp writes the
// configuration file, Program runs the command with a log, and AuditLines and AuditRecord read the
// log back and check the form of each record. Failures are arranged beforehand through stuck
// EEPROM bits, the box's faults or a wrapped driver. A run adds two records, a start and an end,
// and runs within one test share the log, so positions in it depend on the runs before.
class ProgramCommand : public CliFixture {
 protected:
  // The demo chip's address with power-down on, CCW, zero 300, resolution
  // 1024, tacho on the pin.
  static constexpr std::array<std::uint16_t, 8> kFile = {0x0300, 0x112C, 0x0000, 0x8052,
                                                         0x0000, 0x0000, 0x0000, 0x0000};
  // The file's 16 bytes in hexadecimal, as the audit log names them.
  static constexpr char kFileHex[] = "00032c11000052800000000000000000";

  // The word 0x112C is the direction bit 0x1000 plus the zero position 0x12C = 300. In the audit
  // log's hexadecimal each word has its low byte first, so it shows there as 2c11.
  void SetUp() override { WriteConfiguration(File("line.orx"), kFile); }

  // Word k belongs in register 48 + k and in EEPROM word k, and both copies must hold it.
  void ExpectChipHolds(const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(chip_->StoredRegister(48 + k), words[k]) << 48 + k;
      EXPECT_EQ(chip_->StoredRegister(k), words[k]) << "EEPROM " << k;
    }
  }

  // Repeated calls in one test append to the same log. Tests that do not look at the log call Run
  // without --audit.
  Result Program(const std::string& file = "line.orx") {
    return Run({"program", File(file).string(), "--audit", File("audit.log").string()});
  }

  std::vector<std::string> AuditLines() { return Lines(ReadBytes(File("audit.log"))); }
};

// Every record has every key, each always of one type (or null where a
// value is not known); the record as read, or an empty object.
JsonValue AuditRecord(const std::string& line) {
  const std::optional<JsonValue> record = ReadJson(line);
  // A function that returns a value cannot use ASSERT, so the failure is noted here and an empty
  // record is returned below. The caller's own checks then fail without a crash.
  EXPECT_TRUE(record && record->type == JsonValue::Type::Object) << "no JSON: " << line;
  if (!record) {
    return {};
  }
  using Type = JsonValue::Type;
  const struct {
    const char* key;
    Type type;
    bool nullable;
  } keys[] = {
      {"event", Type::String, false},    {"run", Type::String, false},
      {"time", Type::String, false},     {"program_version", Type::String, false},
      {"virtual", Type::Bool, false},    {"box", Type::String, true},
      {"address", Type::Number, true},   {"file", Type::String, false},
      {"sha256", Type::String, false},   {"written", Type::String, false},
      {"read_back", Type::String, true}, {"eeprom_read_back", Type::String, true},
      {"result", Type::String, false},   {"step", Type::String, false},
      {"reason", Type::String, false},   {"differing_bits", Type::Number, false},
  };
  // The right number of members, together with the presence of each key below, rules out extra
  // keys as well.
  EXPECT_EQ(record->members.size(), std::size(keys)) << line;
  for (const auto& key : keys) {
    // A missing key is reported by name and skipped, so its type is not asked for.
    if (!record->Has(key.key)) {
      ADD_FAILURE() << "no " << key.key << " in " << line;
      continue;
    }
    const Type type = (*record)[key.key].type;
    EXPECT_TRUE(type == key.type || (key.nullable && type == Type::Null))
        << key.key << ": " << line;
  }
  return *record;
}

TEST_F(ProgramCommand, ProgramsProvesAndAudits) {
  const Result result = Program();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectChipHolds(kFile);
  // The demo chip holds 0x0100, 0, 0, 0x8050 and then zeros, so only words 0, 1 and 3 differ from
  // the file. Registers that already match are not listed.
  EXPECT_EQ(Lines(result.out), (std::vector<std::string>{
                                   "to write: register 48 from 0x0100 to 0x0300",
                                   "to write: register 49 from 0x0000 to 0x112C",
                                   "to write: register 51 from 0x8050 to 0x8052",
                                   "verified: registers 48 to 55 and EEPROM 0 to 7 equal the file",
                               }));
  EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
  // The chip was made to reload from its EEPROM: its supply went off and on.
  int supplyOff = 0;
  for (const sim::WireCommand& command : box_->CommandLog()) {
    // {'Z', 3, 0} is the request that switches the supply off. The comparison adds 1 for a match
    // and 0 otherwise.
    supplyOff += command.request == std::vector<std::uint8_t>{'Z', 3, 0};
  }
  EXPECT_EQ(supplyOff, 2) << "the power cycle and the supply as found";

  const std::vector<std::string> audit = AuditLines();
  ASSERT_EQ(audit.size(), 2u) << "a record when the run starts and one when it ends";
  const JsonValue start = AuditRecord(audit[0]);
  const JsonValue end = AuditRecord(audit[1]);
  EXPECT_EQ(start["event"].text, "start");
  EXPECT_EQ(start["result"].text, "started");
  // The start record is written before the box is opened, so that even a run that never reaches a
  // box leaves a trace.
  EXPECT_EQ(start["box"].type, JsonValue::Type::Null) << "no box opened yet";
  EXPECT_EQ(end["event"].text, "end");
  // The shared run number ties the end record to its start.
  EXPECT_EQ(end["run"].text, start["run"].text);
  EXPECT_EQ(end["run"].text.size(), 16u);
  EXPECT_EQ(end["time"].text.rfind("2026-12-16T12:00:", 0), 0u) << end["time"].text;
  EXPECT_EQ(end["program_version"].text, start["program_version"].text);
  EXPECT_FALSE(end["virtual"].flag);
  EXPECT_EQ(end["box"].text, "OX-DEMO-0001");
  EXPECT_EQ(end["address"].number, 0.0);
  EXPECT_EQ(end["file"].text, File("line.orx").string());
  EXPECT_EQ(end["sha256"].text, cli::Sha256Hex(ReadBytes(File("line.orx"))));
  EXPECT_EQ(end["written"].text, kFileHex);
  EXPECT_EQ(end["read_back"].text, kFileHex);
  EXPECT_EQ(end["eeprom_read_back"].text, kFileHex);
  EXPECT_EQ(end["result"].text, "pass");
  EXPECT_EQ(end["step"].text, "done");
  EXPECT_EQ(end["reason"].text, "");
  EXPECT_EQ(end["differing_bits"].number, 0.0);

  // A second run appends its records and leaves the first as they were.
  chip_->SetStuckEepromBits(3, 0x0002, 0x0000);
  // Bit 1 of EEPROM word 3 is held at 0, so the file's 0x8052 can only be stored as 0x8050 and the
  // run must fail.
  EXPECT_EQ(Program().exitCode, 1);
  const std::vector<std::string> more = AuditLines();
  ASSERT_EQ(more.size(), 4u);
  EXPECT_EQ(more[0], audit[0]);
  EXPECT_EQ(more[1], audit[1]);
  // Two records a run: index 2 is the second run's start and index 3 its end.
  const JsonValue failed = AuditRecord(more[3]);
  EXPECT_EQ(failed["result"].text, "fail");
  EXPECT_GT(failed["differing_bits"].number, 0.0);
}

TEST_F(ProgramCommand, EveryOutcomeIsRecordedAsJsonWithItsReason) {
  // Each case sets up one condition and names the result, the step and the box expected in the end
  // record, with a part of the reason.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* result;
    const char* step;
    const char* box;  // null: no box was opened
    const char* reason;
  } cases[] = {
      {"pass", [] {}, "pass", "done", "OX-DEMO-0001", ""},
      {"stuck bit", [this] { chip_->SetStuckEepromBits(1, 0x0200, 0x0200); }, "fail", "store",
       "OX-DEMO-0001", "The data was not correctly written to the EEPROM"},
      {"no box", [this] { box_->Unplug(); }, "fail", "open", nullptr,
       "no Orvexa interface box found"},
      // The box is there, but its answers come too late to be used.
      {"late box",
       [this] {
         // No reply to 'Z' ever arrives, yet the box was found by its serial number, so the record
         // names it. That sets this case apart from the unplugged box, whose record has null.
         box_->Faults().replyFault = sim::ReplyFault::Drop;
         box_->Faults().replyFaultCommand = 'Z';
       },
       "fail", "open", "OX-DEMO-0001", "the interface box OX-DEMO-0001 does not answer"},
      {"refused writes", [this] { box_->Faults().refuseWrites = true; }, "fail", "write",
       "OX-DEMO-0001", "the configuration was not written"},
  };
  for (const auto& c : cases) {
    // Whatever the case before arranged is undone first, and only then is the new condition set.
    // In another order the reset would wipe it out.
    box_->Plug();
    box_->Faults() = {};
    chip_->ClearStuckEepromBits();
    c.arrange();
    // The cases share one log, so its length before the run tells where this run's two records
    // begin: 0 for the first case, 2 for the second. The file does not exist before the first.
    const std::size_t before = std::filesystem::exists(File("audit.log")) ? AuditLines().size() : 0;
    const Result result = Program();
    EXPECT_EQ(result.exitCode == 0, std::string(c.result) == "pass") << c.name << result.err;
    const std::vector<std::string> audit = AuditLines();
    ASSERT_EQ(audit.size(), before + 2) << c.name;
    // Called only for its checks of the start record's form.
    AuditRecord(audit[before]);
    const JsonValue end = AuditRecord(audit[before + 1]);
    EXPECT_EQ(end["result"].text, c.result) << c.name;
    EXPECT_EQ(end["step"].text, c.step) << c.name;
    if (c.box == nullptr) {
      EXPECT_EQ(end["box"].type, JsonValue::Type::Null) << c.name;
    } else {
      EXPECT_EQ(end["box"].text, c.box) << c.name;
    }
    // For the pass case the expected text is empty, which is found in any string, so this line
    // tests the failures only.
    EXPECT_NE(end["reason"].text.find(c.reason), std::string::npos)
        << c.name << ": " << end["reason"].text;
  }
}

TEST_F(ProgramCommand, ARecordStaysJsonWhateverTheFileIsCalled) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' file names are UTF-16 and hold no quote or backslash";
#endif
  // Latin-1 and a quote, a backslash and a tab: a name is whatever bytes
  // the file system holds.
  const std::string name = "Ger\xe4t \"7\"\\\t.orx";
  // The byte 0xE4 followed by a plain letter is not valid UTF-8, and the quote, the backslash and
  // the tab must be escaped in JSON. The name thus tries both the escaping and the reading back.
  WriteConfiguration(File(name), kFile);
  ASSERT_EQ(Program(name).exitCode, 0);
  for (const std::string& line : AuditLines()) {
    // Told back byte for byte.
    EXPECT_EQ(AuditRecord(line)["file"].text, File(name).string()) << line;
  }
}

TEST_F(ProgramCommand, ALogWhoseLastLineLacksItsLineEndGetsOneFirst) {
  // The old line has no line end. If the first record were appended directly, the two objects
  // would share a line and neither could be read as one.
  WriteBytes(File("audit.log"), "{\"event\": \"start\"}");
  ASSERT_EQ(Program().exitCode, 0);
  const std::vector<std::string> audit = AuditLines();
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[0], "{\"event\": \"start\"}");
  EXPECT_EQ(AuditRecord(audit[1])["event"].text, "start");
  EXPECT_EQ(AuditRecord(audit[2])["event"].text, "end");
}

// Asked to stop while the registers are written: the step is finished, the
// EEPROM is left alone, the supply put back as found, and the run recorded
// as interrupted with the step it reached.
TEST_F(ProgramCommand, AnInterruptedRunFinishesItsStepAndIsRecordedSo) {
  class StopAtSecondRegisterWrite final : public ftdi::ForwardingDriver {
   public:
    StopAtSecondRegisterWrite(ftdi::FtDriver& inner, std::atomic<bool>& stop)
        : ftdi::ForwardingDriver(inner), stop_(stop) {}
    FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                    std::uint32_t* bytesWritten) override {
      const auto* bytes = static_cast<const std::uint8_t*>(buffer);
      // The length is tested first, so the bytes are looked at only in a write of five. The
      // counter comes last and so counts matching writes only, and the flag is set once, at the
      // second.
      if (toWrite == 5 && bytes[0] == 'Y' && (bytes[1] & 1) == 0 && ++writes_ == 2) {
        // The flag is set before the write is passed on, so this write and the six after it still
        // have to reach the box.
        stop_ = true;
      }
      return ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
    }

   private:
    // Refers to the fixture's own stop flag, the same one the run is asked to stop by.
    std::atomic<bool>& stop_;
    int writes_ = 0;
  };
  StopAtSecondRegisterWrite stopping(driver_, stop_);
  runDriver_ = &stopping;
  const Result result = Program();
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_NE(result.err.find("interrupted before storing the configuration in the EEPROM"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(RegisterWrites(), 8) << "registers 48 to 55, and no EEPROM write";
  // A store would have put 0x112C here.
  EXPECT_EQ(chip_->StoredRegister(1), 0x0000) << "the EEPROM as it was";
  EXPECT_FALSE(box_->SupplyOn());
  const std::vector<std::string> audit = AuditLines();
  ASSERT_EQ(audit.size(), 2u);
  const JsonValue end = AuditRecord(audit[1]);
  EXPECT_EQ(end["result"].text, "interrupted");
  // The step named is the one the run stopped in front of, not the last one it finished. Nothing
  // had been read back by then, so read_back is null.
  EXPECT_EQ(end["step"].text, "store");
  EXPECT_EQ(end["read_back"].type, JsonValue::Type::Null);
}

TEST_F(ProgramCommand, JsonIsOneObjectAtTheEnd) {
  const Result result = Run({"--virtual", "program", File("line.orx").string(), "--format", "json",
                             "--audit", File("audit.log").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(AuditRecord(AuditLines().back())["virtual"].flag) << "a run on the virtual box";
  ASSERT_EQ(Lines(result.out).size(), 1u) << result.out;
  const std::optional<JsonValue> value = ReadJson(result.out);
  ASSERT_TRUE(value) << result.out;
  EXPECT_EQ((*value)["result"].text, "pass");
  // The three entries are registers 48, 49 and 51, so index 1 is register 49 with the file's
  // second word.
  ASSERT_EQ((*value)["to_write"].items.size(), 3u);
  EXPECT_EQ((*value)["to_write"].items[1]["to"].text, "0x112C");
  EXPECT_TRUE((*value)["differences"].items.empty());
}

TEST_F(ProgramCommand, AStuckBitIsReportedWithItsRegisterAndBit) {
  // Bit 9 of EEPROM word 1 is held at 1. The file's 0x112C has that bit clear, so the word reads
  // as 0x112C + 0x0200 = 0x132C.
  chip_->SetStuckEepromBits(1, 0x0200, 0x0200);
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  // The register written through holds the file's value; the EEPROM does not.
  EXPECT_NE(result.out.find("differs: EEPROM 1: expected 0x112C, read 0x132C, bit 9\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("differs: register"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("The data was not correctly written to the EEPROM"), std::string::npos)
      << result.err;
}

TEST_F(ProgramCommand, AStuckBitInTheFirstWordShowsAfterTheReload) {
  // Writing EEPROM word 0 makes the registers follow the EEPROM, so the
  // program's own check cannot see this one; the reload does.
  chip_->SetStuckEepromBits(0, 0xC000, 0xC000);
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1) << result.out;
  // 0x0300 with bits 15 and 14 held at 1 reads as 0xC300. After the reload the register has taken
  // the bad word over, so both copies are reported, unlike a stuck bit in word 1.
  EXPECT_NE(result.out.find("differs: register 48: expected 0x0300, read 0xC300, bits 15 and 14"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("differs: EEPROM 0: expected 0x0300, read 0xC300, bits 15 and 14"),
            std::string::npos)
      << result.out;
}

TEST_F(ProgramCommand, RefusedWritesFailBeforeTheCheck) {
  // Only EEPROM writes are refused, so the registers can still be written. The run must end at the
  // store and never claim to have verified anything.
  box_->Faults().refuseEepromWrites = true;
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Can not write to the EEPROM"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("verified"), std::string::npos);
}

TEST_F(ProgramCommand, AnAuditLogThatCannotBeWrittenStopsTheRunBeforeTheChip) {
  // Two ways for the log to be unusable: its path is a folder, or the folder it should go in does
  // not exist.
  std::filesystem::create_directory(File("logs"));
  const Result folder =
      Run({"program", File("line.orx").string(), "--audit", File("logs").string()});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("not a regular file"), std::string::npos) << folder.err;
  const Result missing =
      Run({"program", File("line.orx").string(), "--audit", (File("none") / "audit.log").string()});
  EXPECT_EQ(missing.exitCode, 1);
  // Covers both runs: not one byte went to the box, and the chip's first word is still 0x0100 and
  // not the file's 0x0300.
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(chip_->StoredRegister(0), 0x0100);
}

}  // namespace
}  // namespace orvexa::testing
