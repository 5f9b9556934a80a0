// list, info and power on the virtual box; the box's absence and choice.
#include <gtest/gtest.h>

#include <functional>

#include "CliFixture.h"
#include "JsonReader.h"

namespace orvexa::testing {
namespace {

// Runs the list, info, power and read commands through Run() against virtual boxes and checks
// output, exit code and what happened to the box. The fixture provides one Orvexa box,
// OX-DEMO-0001, with a chip at address 0 and the supply off. Exit code 3 means that no usable box
// was found, 4 that the chip could not be settled on, and 1 that the box did not answer. Commands
// that need the chip put the supply back as they found it, while power on and power off leave
// their change in place.
class BoxCommands : public CliFixture {};

TEST_F(BoxCommands, ListShowsEveryDeviceInEachFormat) {
  // The description decides whether a device counts as an Orvexa box; this one is listed but not
  // marked as one.
  driver_.AddBox("FT123456", "USB Serial Converter");
  Result text = Run({"list"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The columns in the CSV's order.
  EXPECT_EQ(Lines(text.out), (std::vector<std::string>{
                                 "0  \"Orvexa interface\"  OX-DEMO-0001  free  Orvexa box",
                                 "1  \"USB Serial Converter\"  FT123456  free",
                             }));

  const Result csv = Run({"list", "--format", "csv"});
  EXPECT_EQ(Lines(csv.out), (std::vector<std::string>{
                                "index,description,serial,open_elsewhere,orvexa_box",
                                "0,Orvexa interface,OX-DEMO-0001,no,yes",
                                "1,USB Serial Converter,FT123456,no,no",
                            }));

  const Result json = Run({"list", "--format=json"});
  ASSERT_EQ(Lines(json.out).size(), 2u);
  // Two adjacent raw strings form one line, so the space after the comma at the end of the first
  // belongs to the output.
  EXPECT_EQ(Lines(json.out)[0],
            R"({"index": 0, "description": "Orvexa interface", "serial": "OX-DEMO-0001", )"
            R"("open_elsewhere": false, "orvexa_box": true})");
  // Listing must work without disturbing a box, so not a single byte may reach it.
  EXPECT_TRUE(box_->SentBytes().empty()) << "list opens nothing";
}

// A station's self-check runs list and trusts its exit code.
TEST_F(BoxCommands, ListWithoutAnOrvexaBoxIsExitCodeThreeWithTheReason) {
  // The order of the cases matters. The FTDI device added by the second case stays for the third,
  // so "nothing plugged in" has to come first. In the third case a device is still present, and
  // the reason must nevertheless be the driver library.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* reason;
  } cases[] = {
      {"nothing plugged in", [this] { box_->Unplug(); }, "no FTDI device found"},
      {"another FTDI device only",
       [this] {
         box_->Unplug();
         driver_.AddBox("FT123456", "USB Serial Converter");
       },
       "no Orvexa interface box among the 1 FTDI devices"},
      {"no driver library",
       [this] {
         box_->Unplug();
         driverProblem_ = "The FTDI D2XX driver library (libftd2xx.so) is missing.";
       },
       "libftd2xx.so) is missing"},
  };
  for (const auto& c : cases) {
    c.arrange();
    const Result result = Run({"list"});
    EXPECT_EQ(result.exitCode, 3) << c.name;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
    // Undoes the case, so that the next one starts with the box plugged in and no driver problem.
    box_->Plug();
    driverProblem_.clear();
  }
}

TEST_F(BoxCommands, NoBoxIsExitCodeThree) {
  box_->Unplug();
  const Result noBox = Run({"info"});
  EXPECT_EQ(noBox.exitCode, 3);
  EXPECT_NE(noBox.err.find("no Orvexa interface box"), std::string::npos) << noBox.err;
  // With the box back, the next failure can only come from the serial that matches nothing.
  box_->Plug();

  const Result wrongSerial = Run({"--box", "OX-NONE", "read"});
  EXPECT_EQ(wrongSerial.exitCode, 3);
  EXPECT_NE(wrongSerial.err.find("OX-NONE"), std::string::npos) << wrongSerial.err;

  // The box is present and matches, but opening it is denied. That shares exit code 3, so the text
  // has to tell the reason.
  driver_.DenyAccess(*box_, true);
  const Result denied = Run({"read"});
  EXPECT_EQ(denied.exitCode, 3);
  EXPECT_NE(denied.err.find("udev rule"), std::string::npos) << denied.err;
}

TEST_F(BoxCommands, BoxBySerialOrTheOneUsedLast) {
  sim::VirtualBox& second = driver_.AddBox("OX-SECOND");
  // Register 48 holds the chip's address in its low bits, so it is set to agree with the bus
  // address 9.
  second.AddChip(9).SetRegister(48, 9);
  // Without --box: the first Orvexa box, remembered as the one used last.
  EXPECT_NE(Run({"info"}).out.find("box: OX-DEMO-0001"), std::string::npos);
  const Result chosen = Run({"--box", "OX-SECOND", "info"});
  EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_NE(chosen.out.find("chips at: 9"), std::string::npos) << chosen.out;
  // Shows that the first info really talked to the first box, although the later one named the
  // other.
  EXPECT_TRUE(box_->SentBytes().size() > 0);
}

TEST_F(BoxCommands, InfoTellsTheBoxTheChipsAndTheConfigurationAndLeavesTheSupplyOff) {
  const Result info = Run({"info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // "supply: off" is the state that was found. The chip does not answer without supply, so info
  // has to switch it on for the registers and off again. Address 0 agrees with the low seven bits
  // of 0x0100.
  EXPECT_EQ(Lines(info.out), (std::vector<std::string>{
                                 "box: OX-DEMO-0001",
                                 "supply: off",
                                 "chips at: 0",
                                 "chip address: 0",
                                 "registers 48 to 55: 0x0100 0x0000 0x0000 0x8050 0x0000 0x0000 "
                                 "0x0000 0x0000",
                                 "EEPROM 0 to 7: 0x0100 0x0000 0x0000 0x8050 0x0000 0x0000 0x0000 "
                                 "0x0000",
                             }));
  EXPECT_FALSE(box_->SupplyOn()) << "the supply is left as it was found";
}

TEST_F(BoxCommands, ChipsOnTheBus) {
  // Three ways to fail with exit code 4: no chip at all, several chips without a choice, and an
  // --address where no chip answers.
  box_->RemoveChip(*chip_);
  const Result none = Run({"read"});
  EXPECT_EQ(none.exitCode, 4);
  EXPECT_NE(none.err.find("no chip"), std::string::npos) << none.err;

  box_->AddChip(3);
  box_->AddChip(5);
  const Result two = Run({"read"});
  EXPECT_EQ(two.exitCode, 4);
  EXPECT_NE(two.err.find("at 3 and 5): choose one with --address"), std::string::npos) << two.err;
  // The same bus with two chips works once --address picks one, so the failure above was the
  // missing choice.
  EXPECT_EQ(Run({"--address", "5", "read"}).exitCode, 0);
  const Result absent = Run({"--address", "4", "read"});
  EXPECT_EQ(absent.exitCode, 4);
  EXPECT_NE(absent.err.find("no chip at bus address 4"), std::string::npos) << absent.err;
  // The supply must be off again after failed runs as well as after the successful one.
  EXPECT_FALSE(box_->SupplyOn());
}

TEST_F(BoxCommands, InfoInEachFormat) {
  const Result csv = Run({"info", "--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // The eight register values share one CSV cell, separated by spaces, so each row keeps two
  // columns.
  EXPECT_EQ(Lines(csv.out), (std::vector<std::string>{
                                "name,value",
                                "box,OX-DEMO-0001",
                                "supply,off",
                                "chips,0",
                                "chip_address,0",
                                "registers,0x0100 0x0000 0x0000 0x8050 0x0000 0x0000 0x0000 0x0000",
                                "eeprom,0x0100 0x0000 0x0000 0x8050 0x0000 0x0000 0x0000 0x0000",
                            }));
  // Without a chip info still prints a complete JSON object, with an empty list and a null
  // address, and signals the problem through exit code 4. A caller can read the output even then.
  box_->RemoveChip(*chip_);
  const Result json = Run({"info", "--format", "json"});
  EXPECT_EQ(json.exitCode, 4);
  const std::optional<JsonValue> value = ReadJson(json.out);
  ASSERT_TRUE(value) << json.out;
  EXPECT_EQ((*value)["box"].text, "OX-DEMO-0001");
  EXPECT_EQ((*value)["chips"].items.size(), 0u);
  EXPECT_EQ((*value)["chip_address"].type, JsonValue::Type::Null);
}

TEST_F(BoxCommands, PowerSwitchesAndReportsTheSupplyAndLeavesItSo) {
  // Status prints the bare state, while switching prints the state before and after.
  EXPECT_EQ(Run({"power", "status"}).out, "off\n");
  EXPECT_EQ(Run({"power", "status", "--format", "json"}).out, "{\"supply\": \"off\"}\n");
  const Result on = Run({"power", "on"});
  EXPECT_EQ(on.exitCode, 0);
  EXPECT_EQ(on.out, "supply: off -> on\n") << "what it changed";
  EXPECT_TRUE(box_->SupplyOn());
  EXPECT_EQ(Run({"power", "status", "--format", "csv"}).out, "supply\non\n");
  // A command that needs the chip finds it on and leaves it on.
  EXPECT_EQ(Run({"read"}).exitCode, 0);
  // The supply was on before read, so it stays on. Switching it off after every command would undo
  // the user's power on.
  EXPECT_TRUE(box_->SupplyOn());
  EXPECT_EQ(Run({"power", "off"}).exitCode, 0);
  EXPECT_FALSE(box_->SupplyOn());
}

TEST_F(BoxCommands, ALostSupplyAnswerIsAskedAgain) {
  // The link's set-up and its own query, and the first query of the
  // command, go unanswered.
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  box_->Faults().replyFaultCommand = 'Z';
  // The fault ends after three lost answers to 'Z', so the fourth query gets through. With one
  // repeat less the command would fail.
  box_->Faults().replyFaultCount = 3;
  const Result status = Run({"power", "status"});
  EXPECT_EQ(status.exitCode, 0) << status.err;
  EXPECT_EQ(status.out, "off\n");
}

TEST_F(BoxCommands, ABoxThatDoesNotAnswerIsAFailure) {
  // No command or count is set here, unlike in the test before, so repeating does not help.
  box_->Faults().replyFault = sim::ReplyFault::Drop;
  const Result status = Run({"power", "status"});
  EXPECT_EQ(status.exitCode, 1);
  EXPECT_NE(status.err.find("does not answer"), std::string::npos) << status.err;
  // Standard output stays empty, so a script cannot take a state from a failed query.
  EXPECT_TRUE(status.out.empty());
}

}  // namespace
}  // namespace orvexa::testing
