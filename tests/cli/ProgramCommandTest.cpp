// program: the whole proven sequence, its report and its audit log.
#include <gtest/gtest.h>

#include "CliFixture.h"
#include "cli/Sha256.h"

namespace orvexa::testing {
namespace {

// A path as a JSON string holds it: Windows' backslashes doubled.
std::string JsonText(const std::string& path) {
  std::string text;
  for (const char c : path) {
    text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return text;
}

class ProgramCommand : public CliFixture {
 protected:
  // The demo chip's address with power-down on, CCW, zero 300, resolution
  // 1024, tacho on the pin.
  static constexpr std::array<std::uint16_t, 8> kFile = {0x0300, 0x112C, 0x0000, 0x8052,
                                                         0x0000, 0x0000, 0x0000, 0x0000};

  void SetUp() override { WriteConfiguration(File("line.orx"), kFile); }

  void ExpectChipHolds(const std::array<std::uint16_t, 8>& words) {
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(chip_->StoredRegister(48 + k), words[k]) << 48 + k;
      EXPECT_EQ(chip_->StoredRegister(k), words[k]) << "EEPROM " << k;
    }
  }
};

TEST_F(ProgramCommand, ProgramsProvesAndAudits) {
  const Result result =
      Run({"program", File("line.orx").string(), "--audit", File("audit.log").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ExpectChipHolds(kFile);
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
    supplyOff += command.request == std::vector<std::uint8_t>{'Z', 3, 0};
  }
  EXPECT_EQ(supplyOff, 2) << "the power cycle and the supply as found";

  const std::string bytes = ReadBytes(File("line.orx"));
  const std::string firstLine = R"({"time": "2026-12-16T12:00:00Z", "box": "OX-DEMO-0001", )"
                                R"("address": 0, "file": ")" +
                                JsonText(File("line.orx").string()) + R"(", "sha256": ")" +
                                cli::Sha256Hex(bytes) +
                                R"(", "result": "pass", "differing_bits": 0, "detail": ""})";
  EXPECT_EQ(ReadBytes(File("audit.log")), firstLine + "\n");

  // A second run appends a line and leaves the first as it was.
  chip_->SetStuckEepromBits(3, 0x0002, 0x0000);
  const Result stuck =
      Run({"program", File("line.orx").string(), "--audit", File("audit.log").string()});
  EXPECT_EQ(stuck.exitCode, 1);
  const std::vector<std::string> audit = Lines(ReadBytes(File("audit.log")));
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0], firstLine);
  EXPECT_NE(audit[1].find(R"("result": "fail", "differing_bits": )"), std::string::npos)
      << audit[1];
}

TEST_F(ProgramCommand, AStuckBitIsReportedWithItsRegisterAndBit) {
  chip_->SetStuckEepromBits(1, 0x0200, 0x0200);
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  // The register written through holds the file's value; the EEPROM does not.
  EXPECT_NE(result.out.find("differs: EEPROM 1: expected 0x112C, read 0x132C, bits 9"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("differs: register"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("The data was not correctly written to the EEPROM"), std::string::npos)
      << result.err;
}

TEST_F(ProgramCommand, AStuckBitInTheFirstWordShowsAfterTheReload) {
  // Writing EEPROM word 0 makes the registers follow the EEPROM, so the
  // program's own check cannot see this one; the reload does.
  chip_->SetStuckEepromBits(0, 0x8000, 0x8000);
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("differs: register 48: expected 0x0300, read 0x8300, bits 15"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("differs: EEPROM 0: expected 0x0300, read 0x8300, bits 15"),
            std::string::npos)
      << result.out;
}

TEST_F(ProgramCommand, RefusedWritesFailBeforeTheCheck) {
  box_->Faults().refuseEepromWrites = true;
  const Result result = Run({"program", File("line.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Can not write to the EEPROM"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("verified"), std::string::npos);
}

TEST_F(ProgramCommand, AnAuditLogThatCannotBeWrittenStopsTheRunBeforeTheChip) {
  std::filesystem::create_directory(File("logs"));
  const Result folder =
      Run({"program", File("line.orx").string(), "--audit", File("logs").string()});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("not a regular file"), std::string::npos) << folder.err;
  const Result missing =
      Run({"program", File("line.orx").string(), "--audit", (File("none") / "audit.log").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(chip_->StoredRegister(0), 0x0100);
}

}  // namespace
}  // namespace orvexa::testing
