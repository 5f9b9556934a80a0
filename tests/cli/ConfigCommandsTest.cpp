// config show/save/load, set, address and zero on the virtual chip.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "CliFixture.h"

namespace orvexa::testing {
namespace {

class ConfigCommands : public CliFixture {};

TEST_F(ConfigCommands, ShowNamesEveryFieldWithItsItemAndTheRawRegisters) {
  box_->SetSupply(true);
  chip_->SetRegister(49, 0x1000 | 1234);  // CCW, zero position 1234
  const Result text = Run({"config", "show"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 2u + 15u + 8u);
  EXPECT_EQ(lines[0], "address  0");
  EXPECT_EQ(lines[1], "zero  1234");
  EXPECT_EQ(lines[2], "REG35  3.3 V");
  EXPECT_EQ(lines[7], "SIGN  CCW");
  EXPECT_EQ(lines[11], "ACC  4096");
  EXPECT_EQ(lines[12], "UVW  3");
  EXPECT_EQ(lines[13], "STH  1024");
  EXPECT_EQ(lines[16], "DACT  Tacho");
  EXPECT_EQ(lines[18], "register 49  0x14D2");

  const Result csv = Run({"config", "show", "--format", "csv"});
  EXPECT_NE(csv.out.find("\nSSI,\"Single data, no ring register\"\n"), std::string::npos)
      << csv.out;
  const Result json = Run({"config", "show", "--format", "json"});
  EXPECT_EQ(Lines(json.out).size(), 1u);
  EXPECT_NE(json.out.find("\"DAC\": \"360°\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"registers\": [\"0x0100\", \"0x14D2\""), std::string::npos) << json.out;
}

TEST_F(ConfigCommands, SaveAndLoadCarryTheSameBytesAsTheWindow) {
  const Result saved = Run({"config", "save", File("demo.orx").string()});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(ReadBytes(File("demo.orx")),
            std::string("\x00\x01\x00\x00\x00\x00\x50\x80", 8) + std::string(8, '\0'));

  WriteConfiguration(File("other.orx"), {0x0100, 0x1ABC, 0x1111, 0x8053, 1, 2, 3, 4});
  const Result loaded = Run({"config", "load", File("other.orx").string()});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  const std::uint16_t expected[] = {0x0100, 0x1ABC, 0x1111, 0x8053, 1, 2, 3, 4};
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(chip_->StoredRegister(48 + k), expected[k]) << "register " << 48 + k;
  }
  EXPECT_EQ(chip_->StoredRegister(1), 0) << "loading leaves the EEPROM alone";
}

TEST_F(ConfigCommands, LoadRefusesWhatIsNoWholeConfigurationBeforeSendingAnything) {
  std::filesystem::create_directory(File("folder.orx"));
  WriteBytes(File("short.orx"), std::string(14, '\0'));
  WriteBytes(File("long.orx"), std::string(18, '\0'));
  WriteBytes(File("odd.orx"), std::string(3, '\0'));
  WriteBytes(File("empty.orx"), "");
  std::vector<std::string> names = {"folder.orx", "short.orx", "long.orx",
                                    "odd.orx",    "empty.orx", "missing.orx"};
#ifndef _WIN32
  ASSERT_EQ(mkfifo(File("pipe.orx").c_str(), 0600), 0);
  names.push_back("pipe.orx");
#endif
  for (const std::string& name : names) {
    box_->ClearRecord();
    for (const char* command : {"load", "program"}) {
      const std::vector<std::string> arguments =
          command == std::string("load")
              ? std::vector<std::string>{"config", "load", File(name).string()}
              : std::vector<std::string>{"program", File(name).string()};
      const Result result = Run(arguments);
      EXPECT_EQ(result.exitCode, 2) << command << ' ' << name;
      EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
      EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
      EXPECT_TRUE(box_->SentBytes().empty()) << command << ' ' << name;
    }
  }
}

TEST_F(ConfigCommands, SaveReportsAFileThatCannotBeWritten) {
  const Result result = Run({"config", "save", (folder_ / "no-such-folder" / "x.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("no-such-folder"), std::string::npos) << result.err;
}

TEST_F(ConfigCommands, SetWritesOneFieldByNameAndItem) {
  // On, so that the changes add up rather than start from the EEPROM.
  box_->SetSupply(true);
  chip_->SetRegister(51, 0x8050 | 0x0600);  // bits 9 and 10 are carried
  const struct {
    std::vector<std::string> arguments;
    std::size_t reg;
    std::uint16_t value;
  } cases[] = {
      {{"set", "SIGN", "CCW"}, 49, 0x1000},
      {{"set", "acc", "512"}, 51, 0x8653},
      {{"set", "DAC", "90"}, 51, 0xC653},
      {{"set", "DAC", "180°"}, 51, 0xA653},
      {{"set", "SSI", "ring register, position refreshed"}, 51, 0xBE53},
      {{"set", "REG35", "3 V"}, 48, 0x0000},
      {{"set", "PDTR", "1:1024"}, 48, 0x0C00},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[1] << ' ' << result.err;
    EXPECT_EQ(chip_->StoredRegister(c.reg), c.value) << c.arguments[1] << ' ' << c.arguments[2];
  }
}

TEST_F(ConfigCommands, ARefusedWriteIsExitCodeOneWithTheWindowsMessage) {
  box_->Faults().refuseWrites = true;
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"set", "ACC", "1024"}, "Reslution change was unsuccessful."},
      {{"address", "9"}, "The address change was unsuccessful."},
      {{"zero", "100"}, "The zero position change was unsuccessful."},
      {{"zero", "here"}, "The zero position change was unsuccessful."},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.arguments[0];
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  WriteConfiguration(File("c.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  const Result load = Run({"config", "load", File("c.orx").string()});
  EXPECT_EQ(load.exitCode, 1);
  EXPECT_NE(load.err.find("The configuration was not written to the chip."), std::string::npos);
}

TEST_F(ConfigCommands, AddressAndZero) {
  box_->SetSupply(true);
  const Result zero = Run({"zero", "0042"});
  EXPECT_EQ(zero.exitCode, 0) << zero.err;
  EXPECT_EQ(chip_->StoredRegister(49) & 0x0FFF, 42);

  const Result here = Run({"zero", "here"});
  ASSERT_EQ(here.exitCode, 0) << here.err;
  EXPECT_EQ(here.out, std::to_string(chip_->StoredRegister(49) & 0x0FFF) + "\n");

  const Result moved = Run({"address", "9"});
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_EQ(chip_->Address(), 9);
  EXPECT_EQ(Run({"--address", "9", "info"}).exitCode, 0);

  // Two chips at one address would answer over each other.
  box_->AddChip(3);
  const Result taken = Run({"--address", "9", "address", "3"});
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_NE(taken.err.find("another chip answers at bus address 3"), std::string::npos);
  EXPECT_EQ(chip_->Address(), 9);
}

}  // namespace
}  // namespace orvexa::testing
