// config show/save/load, set, address and zero on the virtual chip.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "CliFixture.h"
#include "JsonReader.h"
#include "ftdi/ForwardingDriver.h"
#include "sim/VirtualChip.h"

namespace orvexa::testing {
namespace {

// The tests share one pattern: they put the virtual box and chip into a known state, call Run with
// the arguments of a command line, and then check the exit code, the text printed and the chip's
// registers. Registers, supply and files carry over from one Run to the next within a test, so the
// order of the runs matters in several of them.
class ConfigCommands : public CliFixture {};

TEST_F(ConfigCommands, ShowNamesEveryFieldWithItsItemAndTheRawRegisters) {
  box_->SetSupply(true);
  // 1234 is 0x4D2, so the register holds 0x14D2, which the raw line for register 49 and the JSON
  // below must show again.
  chip_->SetRegister(49, 0x1000 | 1234);  // CCW, zero position 1234
  const Result text = Run({"config", "show"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  // Address and zero come first, then fifteen fields, then registers 48 to 55. Fields therefore
  // fill indexes 2 to 16 and register 49 stands at 18.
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
  // The item's text contains a comma, so the CSV cell must be quoted.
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
  // Each register is stored low byte first: 0x0100 becomes 00 01 and 0x8050 in register 51 becomes
  // 50 80. The length 8 is passed because the literal contains zero bytes, at which a plain
  // conversion would stop.
  EXPECT_EQ(ReadBytes(File("demo.orx")),
            std::string("\x00\x01\x00\x00\x00\x00\x50\x80", 8) + std::string(8, '\0'));

  box_->SetSupply(true);
  WriteConfiguration(File("other.orx"), {0x0100, 0x1ABC, 0x1111, 0x8053, 1, 2, 3, 4});
  const Result loaded = Run({"config", "load", File("other.orx").string()});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  const std::uint16_t expected[] = {0x0100, 0x1ABC, 0x1111, 0x8053, 1, 2, 3, 4};
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(chip_->StoredRegister(48 + k), expected[k]) << "register " << 48 + k;
  }
  // Register 49 has just taken 0x1ABC, so a 0 here shows that the load did not reach the stored
  // copy.
  EXPECT_EQ(chip_->StoredRegister(1), 0) << "loading leaves the EEPROM alone";
  // Only registers whose value differs are listed. Register 48 held 0x0100 already and the file
  // brings the same, so seven lines come out for eight registers written from the file.
  EXPECT_EQ(Lines(loaded.out), (std::vector<std::string>{
                                   "register 49: 0x0000 -> 0x1ABC",
                                   "register 50: 0x0000 -> 0x1111",
                                   "register 51: 0x8050 -> 0x8053",
                                   "register 52: 0x0000 -> 0x0001",
                                   "register 53: 0x0000 -> 0x0002",
                                   "register 54: 0x0000 -> 0x0003",
                                   "register 55: 0x0000 -> 0x0004",
                               }));
}

// Typing the file to program from after "config save" must not cost it.
TEST_F(ConfigCommands, SaveRefusesAnExistingFileUnlessForced) {
  WriteBytes(File("master.orx"), "keep");
  const Result refused = Run({"config", "save", File("master.orx").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("exists already; not overwritten (--force replaces it)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadBytes(File("master.orx")), "keep");
  EXPECT_TRUE(box_->SentBytes().empty()) << "refused before the box was opened";

  const Result forced =
      Run({"config", "save", File("master.orx").string(), "--force", "--format", "json"});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  // Eight registers of two bytes make 16, so nothing of the old four-byte text is left.
  EXPECT_EQ(ReadBytes(File("master.orx")).size(), 16u);
  const std::optional<JsonValue> json = ReadJson(forced.out);
  ASSERT_TRUE(json) << forced.out;
  // The array begins at register 48, so index 3 is register 51. A missing key or a shorter array
  // throws here, which gtest reports as a failure.
  EXPECT_EQ((*json)["registers"].items.at(3).text, "0x8050");
}

// A change of the registers with the supply found off would vanish when the
// supply goes off again as found: refused, with the way to a change that
// stays. With the supply on it is made and the supply stays on.
TEST_F(ConfigCommands, ChangesNeedTheSupplyOnAndKeepIt) {
  WriteConfiguration(File("ccw.orx"), {0x0100, 0x1000, 0, 0x8050, 0, 0, 0, 0});
  // Each case runs twice, first with the supply off and then with it on. The reg and changed
  // members give the register to look at after the second run and its whole expected value.
  const struct {
    std::vector<std::string> arguments;
    std::size_t reg;
    std::uint16_t changed;
  } cases[] = {
      {{"set", "SIGN", "CCW"}, 49, 0x1000},
      {{"zero", "42"}, 49, 42},
      {{"address", "9"}, 48, 0x0109},
      {{"config", "load", File("ccw.orx").string()}, 49, 0x1000},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments[0] + " " + c.arguments[1];
    box_->SetSupply(false);
    // RegisterWrites counts from here, so the writes of the case before do not show up in the
    // check that the refused run made none.
    box_->ClearRecord();
    const Result refused = Run(c.arguments);
    EXPECT_EQ(refused.exitCode, 1) << shown;
    EXPECT_NE(refused.err.find("the chip supply is off"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("'orvexa-cli power on'"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("'orvexa-cli program FILE'"), std::string::npos) << refused.err;
    EXPECT_EQ(RegisterWrites(), 0) << shown;
    EXPECT_FALSE(box_->SupplyOn()) << shown;

    box_->SetSupply(true);
    const Result made = Run(c.arguments);
    EXPECT_EQ(made.exitCode, 0) << shown << ": " << made.err;
    EXPECT_TRUE(box_->SupplyOn()) << shown;
    EXPECT_EQ(chip_->StoredRegister(c.reg), c.changed) << shown;
    // As the window's poll would find it, in a later run.
    EXPECT_EQ(Run({"--address", std::to_string(chip_->Address()), "config", "show"}).exitCode, 0);
    EXPECT_EQ(chip_->StoredRegister(c.reg), c.changed) << shown;
    // Dropping the change lets each case expect a whole register value: "zero 42" expects exactly
    // 42 in register 49, without the 0x1000 that "set SIGN CCW" had put there.
    box_->SetSupply(false);  // the chip takes its EEPROM again
  }
}

// A file that cannot serve as a configuration gives exit code 2 and a single line naming it,
// unlike the refusals elsewhere in these tests that depend on the chip or on an existing target
// and give 1. Both commands that read such a file are held to the same answer.
TEST_F(ConfigCommands, LoadRefusesWhatIsNoWholeConfigurationBeforeSendingAnything) {
  std::filesystem::create_directory(File("folder.orx"));
  WriteBytes(File("short.orx"), std::string(14, '\0'));
  WriteBytes(File("odd.orx"), std::string(15, '\0'));
  WriteBytes(File("long.orx"), std::string(17, '\0'));
  WriteBytes(File("empty.orx"), "");
  std::vector<std::string> names = {"folder.orx", "short.orx", "odd.orx",
                                    "long.orx",   "empty.orx", "missing.orx"};
#ifndef _WIN32
  // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing does
  // so here, so a command that simply opened the path would hang the test instead of failing it.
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
  // Every length but 16 gets one answer, odd or even.
  for (const auto& [name, bytes] :
       {std::pair{"short.orx", 14}, std::pair{"odd.orx", 15}, std::pair{"long.orx", 17}}) {
    const Result result = Run({"config", "load", File(name).string()});
    // The message must state the real size, so 14, 15 and 17 are each looked for in the text.
    // Fourteen bytes are whole register words and fifteen are not, yet the wording is the same.
    EXPECT_NE(result.err.find(": not a configuration file (" + std::to_string(bytes) +
                              " bytes; a configuration file has 16)"),
              std::string::npos)
        << result.err;
  }
}

// The parent folder is never created, so the file cannot be opened for writing. The error must
// contain the path so that the user sees which part is wrong.
TEST_F(ConfigCommands, SaveReportsAFileThatCannotBeWritten) {
  const Result result = Run({"config", "save", (folder_ / "no-such-folder" / "x.orx").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("no-such-folder"), std::string::npos) << result.err;
}

// Two chips at one address answer over each other, and every later write,
// the EEPROM's too, reaches both.
TEST_F(ConfigCommands, AFileThatMovesTheChipOntoAnotherChipIsRefusedBeforeAnyWrite) {
  box_->SetSupply(true);
  sim::VirtualChip& other = box_->AddChip(5);
  other.SetRegister(48, 0x0105);
  // The first word goes to register 48, whose low byte carries the address: 0x0105 would move the
  // chip from 0 to 5, where the second chip sits.
  WriteConfiguration(File("five.orx"), {0x0105, 0x1000, 0, 0x8050, 0, 0, 0, 0});
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--address", "0", "config", "load", File("five.orx").string()},
        std::vector<std::string>{"--address", "0", "program", File("five.orx").string()}}) {
    box_->ClearRecord();
    const Result result = Run(arguments);
    // The first two arguments are "--address" and "0", so index 2 holds the word that tells the
    // two runs apart, "config" or "program".
    EXPECT_EQ(result.exitCode, 1) << arguments[2];
    EXPECT_NE(result.err.find("would move the chip to bus address 5, where another chip answers"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(RegisterWrites(), 0) << arguments[2];
    // Both chips are checked, since a write that reached the wrong one would leave the other
    // looking right.
    EXPECT_EQ(chip_->Address(), 0);
    EXPECT_EQ(other.Address(), 5);
  }
}

TEST_F(ConfigCommands, SetWritesOneFieldByNameAndItem) {
  // On, so that the changes add up rather than start from the EEPROM.
  box_->SetSupply(true);
  // The start value is 0x8650. The 0x0600 in it belongs to none of the fields set below, so every
  // later value of register 51 must still contain it.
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
  // The cases build on each other and must stay in this order. In register 51, ACC turns 0x8650
  // into 0x8653, DAC 90 gives 0xC653, DAC 180° gives 0xA653 and SSI adds 0x1800 for 0xBE53. In
  // register 48, REG35 clears 0x0100 and PDTR then sets 0x0C00. The lower-case "acc" and the bare
  // "90" show that names match in either case and that the degree sign may be left out.
  for (const auto& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[1] << ' ' << result.err;
    EXPECT_EQ(chip_->StoredRegister(c.reg), c.value) << c.arguments[1] << ' ' << c.arguments[2];
  }
  // What it changed, in the run's format.
  EXPECT_EQ(Run({"set", "SIGN", "CW"}).out, "SIGN: CCW -> CW\n");
  // The "before" of CW comes from the run just above, which turned the sign back from the CCW of
  // the first case.
  EXPECT_EQ(Run({"set", "SIGN", "CCW", "--format", "json"}).out,
            "{\"changed\": \"SIGN\", \"before\": \"CW\", \"after\": \"CCW\"}\n");
  // The 180° was left by the fourth case; the SSI change after it touched other bits of the same
  // register.
  EXPECT_EQ(Run({"set", "DAC", "360", "--format", "csv"}).out,
            "changed,before,after\nDAC,180°,360°\n");
}

// The chip acknowledges the write of one register and keeps its old value.
class KeepsOldValue final : public ftdi::ForwardingDriver {
 public:
  // The driver and the chip are kept by reference, so both must outlive this object.
  KeepsOldValue(ftdi::FtDriver& inner, sim::VirtualChip& chip, std::uint8_t reg)
      : ftdi::ForwardingDriver(inner), chip_(chip), reg_(reg) {}
  FT_STATUS Write(FT_HANDLE handle, const void* buffer, std::uint32_t toWrite,
                  std::uint32_t* bytesWritten) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // The old value has to be read before the request is passed on, because the forwarded write
    // may change the register.
    const std::uint16_t old = chip_.StoredRegister(reg_);
    const FT_STATUS status = ftdi::ForwardingDriver::Write(handle, buffer, toWrite, bytesWritten);
    // Matches a register write passed in one call: five bytes, 'Y', an even second byte, then the
    // register number. The length is tested first so that shorter buffers are not read past their
    // end. Other requests go through untouched.
    if (toWrite == 5 && bytes[0] == 'Y' && (bytes[1] & 1) == 0 && bytes[2] == reg_) {
      chip_.SetRegister(reg_, old);
    }
    // The inner driver's status is returned unchanged, so the caller can learn of the kept value
    // only by reading the register back.
    return status;
  }

 private:
  sim::VirtualChip& chip_;
  std::uint8_t reg_;
};

TEST_F(ConfigCommands, AReadBackThatDiffersFromTheWriteIsAFailure) {
  box_->SetSupply(true);
  KeepsOldValue keeps49(driver_, *chip_, 49);
  // The fixture holds a plain pointer to this local object, so commands may be run through it only
  // within this test body.
  runDriver_ = &keeps49;
  const Result set = Run({"set", "SIGN", "CCW"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_NE(set.err.find("SIGN reads back CW (register 49 0x0000), not CCW as written (0x1000)"),
            std::string::npos)
      << set.err;
  EXPECT_TRUE(set.out.empty()) << "no change is reported: " << set.out;
  // The sign change did not stick either, so register 49 is still 0x0000 and the zero position
  // must read back as 0.
  const Result zero = Run({"zero", "42"});
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_NE(zero.err.find("the zero position reads back 0 (register 49 0x0000), not 42"),
            std::string::npos)
      << zero.err;
}

TEST_F(ConfigCommands, ARefusedWriteIsExitCodeOneWithTheWindowsMessage) {
  box_->SetSupply(true);
  // The fault stays on for the rest of the test, so every run below meets it.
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
  // These are the same eight words that the save test finds on the fresh demo chip. The load must
  // fail all the same, although the file would change nothing.
  WriteConfiguration(File("c.orx"), {0x0100, 0, 0, 0x8050, 0, 0, 0, 0});
  const Result load = Run({"config", "load", File("c.orx").string()});
  EXPECT_EQ(load.exitCode, 1);
  EXPECT_NE(load.err.find("The configuration was not written to the chip."), std::string::npos);
}

TEST_F(ConfigCommands, AddressAndZero) {
  box_->SetSupply(true);
  // The leading zeros must not switch to octal, in which 042 would be 34.
  const Result zero = Run({"zero", "0042"});
  EXPECT_EQ(zero.exitCode, 0) << zero.err;
  // The zero position takes the low twelve bits; the mask leaves out the sign and whatever else
  // lies above them.
  EXPECT_EQ(chip_->StoredRegister(49) & 0x0FFF, 42);

  const Result here = Run({"zero", "here"});
  ASSERT_EQ(here.exitCode, 0) << here.err;
  // The angle the chip stands at is not fixed by the test, so the expected new value is taken from
  // the register after the run. The old value, 42, is what the first run set.
  EXPECT_EQ(here.out, "zero: 42 -> " + std::to_string(chip_->StoredRegister(49) & 0x0FFF) + "\n");

  const Result moved = Run({"address", "9"});
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_EQ(moved.out, "address: 0 -> 9\n");
  EXPECT_EQ(chip_->Address(), 9);
  // The chip now answers at 9, so this and the later run must name that address.
  EXPECT_EQ(Run({"--address", "9", "info"}).exitCode, 0);

  // Two chips at one address would answer over each other.
  box_->AddChip(3);
  const Result taken = Run({"--address", "9", "address", "3"});
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_NE(taken.err.find("another chip answers at bus address 3"), std::string::npos);
  // The refused move must leave the chip where the earlier run put it.
  EXPECT_EQ(chip_->Address(), 9);
}

}  // namespace
}  // namespace orvexa::testing
