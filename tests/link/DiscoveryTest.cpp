// Finding the box among the FTDI devices, opening it, and what is remembered
// in the settings file.
#include "LinkFixture.h"
#include "link/ReconnectionAttempts.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

class DiscoveryTest : public LinkFixture {};

TEST_F(DiscoveryTest, NoDeviceMeansNoHandleAndNoMessage) {
  EXPECT_FALSE(Connect());
  EXPECT_EQ(state_.DeviceCount, 0u);
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_TRUE(dialogs_.messages.empty());
  // No box was opened, so there is no serial number to remember and no reason to create the file.
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(DiscoveryTest, OnlyDevicesDescribedAsTheBoxAreOpenedInAnyLetterCase) {
  driver_.AddBox("OTHER1", "USB Serial Converter");
  // Matches by containing the name: the letter case differs and "rev 2" follows it.
  sim::VirtualBox& box = driver_.AddBox("ORX002", "ORVEXA INTERFACE rev 2");
  box.SetSupply(true);
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &box);
  // A single open call shows that the converter was passed over by its description alone, not
  // opened and then given up.
  EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx), 1);
  // The supply was already on before the connection; the supply query at the end of the set-up is
  // what brings that into ChipPowered.
  EXPECT_TRUE(state_.ChipPowered);
}

TEST_F(DiscoveryTest, ASetUpLinkHasItsSettingsAndGreetsTheBox) {
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  EXPECT_TRUE(Connect());
  const auto* settings = driver_.SettingsOfHandle(state_.FTHandle);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->latencyMs, 16);
  EXPECT_EQ(settings->bitMask, 0);
  EXPECT_EQ(settings->bitMode, 0);
  EXPECT_EQ(settings->wordLength, 8);
  EXPECT_EQ(settings->stopBits, 2);
  EXPECT_EQ(settings->parity, 0);
  EXPECT_EQ(settings->baudRate, 250000u);
  EXPECT_EQ(settings->readTimeoutMs, 2000u);
  EXPECT_EQ(settings->writeTimeoutMs, 2000u);
  // The greeting is what SetInterfaceParameters(15, 0) and then QueryPower() send. 240 is 0xF0,
  // with the 15 in the upper four bits. A change to either request shows up here too.
  EXPECT_EQ(box.SentBytes(), (Bytes{'Z', 2, 240, 'Z', 4, 0}));
  EXPECT_EQ(state_.TxCount, 0);
}

TEST_F(DiscoveryTest, TheBoxUsedLastComesFirstAndIsNotRewritten) {
  // Not the library's own layout, so a rewrite would show.
  WriteSettings("[Display]\nx=1\n[Port Options]\nLast Opened=ORX002\n");
  AddBoxWithChip("ORX001");
  sim::VirtualBox& second = AddBoxWithChip("ORX002");
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &second);
  // One open call: ORX001 is listed first but is not even tried.
  EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx), 1);
  EXPECT_EQ(state_.LastOpenedSerial, "ORX002");
  // The serial number to remember is the one already there, so the file must stay as it was byte
  // for byte. A rewrite would add an empty line ahead of [Port Options], as the next test shows.
  EXPECT_EQ(SettingsText(), "[Display]\nx=1\n[Port Options]\nLast Opened=ORX002\n");
}

TEST_F(DiscoveryTest, WithoutTheBoxUsedLastTheFirstBoxIsTakenAndRemembered) {
  WriteSettings("[ORX009]\nDisplay=tacho\n\n[Port Options]\nLast Opened=ORX009\n");
  sim::VirtualBox& first = AddBoxWithChip("ORX001");
  AddBoxWithChip("ORX002");
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &first);
  EXPECT_EQ(state_.LastOpenedSerial, "ORX001");
  EXPECT_EQ(state_.SettingsFile, SettingsPath());
  // The section of the absent box is kept with its entry. Only the serial number changes, and the
  // rewrite puts one more empty line ahead of [Port Options].
  EXPECT_EQ(SettingsText(), "[ORX009]\nDisplay=tacho\n\n\n[Port Options]\nLast Opened=ORX001\n");
}

TEST_F(DiscoveryTest, AMissingSettingsFileIsCreatedWithTheSerial) {
  AddBoxWithChip("ORX001");
  EXPECT_TRUE(Connect());
  EXPECT_EQ(SettingsText(), "[Port Options]\nLast Opened=ORX001\n");
}

TEST_F(DiscoveryTest, TheSerialMustMatchInLetterCase) {
  // If letter case were ignored, this would pick ORX002. The exact comparison finds no match and
  // falls back to the first box, unlike the search in descriptions, which ignores case.
  WriteSettings("[Port Options]\nLast Opened=orx002\n");
  sim::VirtualBox& first = AddBoxWithChip("ORX001");
  AddBoxWithChip("ORX002");
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &first);
  EXPECT_EQ(state_.LastOpenedSerial, "ORX001");
}

TEST_F(DiscoveryTest, EntriesAlreadyOpenAreSkipped) {
  sim::VirtualBox& first = AddBoxWithChip("ORX001");
  sim::VirtualBox& second = AddBoxWithChip("ORX002");
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &first);
  EXPECT_TRUE(Connect());  // the first is listed as open now
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &second);
  // Two opens in all. Had the second connection tried the first box again, there would be a third
  // call and an error message.
  EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx), 2);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DiscoveryTest, AFailedOpenIsReportedAndTheNextBoxTried) {
  AddBoxWithChip("ORX001");
  sim::VirtualBox& second = AddBoxWithChip("ORX002");
  // The forced status is used up by one call, so opening ORX001 fails and opening ORX002 works.
  driver_.ForceStatus(sim::FtCall::OpenEx, FT_DEVICE_NOT_FOUND);
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &second);
  // Both messages belong to the first box: the driver's error under the name of the step that
  // failed, then the general one. The success that follows adds none.
  EXPECT_EQ(dialogs_.messages, (std::vector<platform::UserMessage>{
                                   {platform::MessageIcon::Error, "",
                                    "Open_USB_Device_By_Serial_Number - Device not found..."},
                                   {platform::MessageIcon::None, "", "Port can not be opened"}}));
}

// A box the user may not open gets one message that says what to do, in
// place of the driver's error and "Port can not be opened", and the next box
// is tried.
TEST_F(DiscoveryTest, ABoxWithoutAccessRightsIsNamedWithTheRemedy) {
  sim::VirtualBox& denied = AddBoxWithChip("ORX001");
  sim::VirtualBox& second = AddBoxWithChip("ORX002");
  driver_.DenyAccess(denied, true);
  EXPECT_TRUE(Connect());
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &second);
  EXPECT_EQ(
      dialogs_.messages,
      (std::vector<platform::UserMessage>{
          {platform::MessageIcon::Error, "",
           "No access to the Orvexa interface ORX001: install the udev rule (see README)."}}));

  // One without a serial number is named by where it is plugged in.
  link_.CloseInterface();
  driver_.SetRawStrings(
      denied, {}, {'O', 'r', 'v', 'e', 'x', 'a', ' ', 'i', 'n', 't', 'e', 'r', 'f', 'a', 'c', 'e'});
  // With ORX002 gone there is no other box to fall back on, so this time the connection as a whole
  // fails.
  second.Unplug();
  dialogs_.messages.clear();
  EXPECT_FALSE(Connect());
  EXPECT_EQ(dialogs_.Texts(), (std::vector<std::string>{"No access to the Orvexa interface at USB "
                                                        "location 1011: install the udev rule "
                                                        "(see README)."}));
}

// Tried again and again by the poll cycle, the box is named once while the
// devices stay as they are.
TEST_F(DiscoveryTest, RepeatedAttemptsNameABoxWithoutAccessOnce) {
  driver_.DenyAccess(AddBoxWithChip("ORX001"), true);
  ReconnectionAttempts attempts;
  // The same object makes all five attempts, and nothing is plugged or unplugged between them, so
  // the device list gives no reason to repeat the message.
  for (int attempt = 0; attempt < 5; ++attempt) {
    EXPECT_FALSE(attempts.Attempt(link_));
  }
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(DiscoveryTest, ABitModeFailureClosesTheDeviceAgain) {
  AddBoxWithChip("ORX001");
  driver_.ForceStatus(sim::FtCall::SetBitMode, FT_IO_ERROR);
  EXPECT_FALSE(Connect());
  // The device had been opened before its bit mode failed, so there was a handle to give back.
  // Left open, the box would be listed as open and passed over by later attempts, as in
  // EntriesAlreadyOpenAreSkipped.
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_EQ(dialogs_.Texts(), (std::vector<std::string>{"FT_SetBitMode  - General IO error...",
                                                        "Port can not be opened"}));
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Close), 1);
  // Released, so the next attempt can open it.
  dialogs_.messages.clear();
  EXPECT_TRUE(Connect());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DiscoveryTest, ALatencyFailureIsReportedAndTheOpenGoesOn) {
  AddBoxWithChip("ORX001");
  driver_.ForceStatus(sim::FtCall::SetLatencyTimer, FT_INVALID_PARAMETER);
  // Unlike a bit mode failure, this one does not end the connection: there is one message, and no
  // "Port can not be opened" after it.
  EXPECT_TRUE(Connect());
  EXPECT_EQ(dialogs_.Texts(),
            std::vector<std::string>{"FT_SetLatencyTimer  - Invalid parameter..."});
}

TEST_F(DiscoveryTest, SetUpFailures) {
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  driver_.ForceStatus(sim::FtCall::SetDataCharacteristics, FT_IO_ERROR);
  EXPECT_TRUE(Connect());  // reported, and the set-up goes on
  EXPECT_EQ(dialogs_.Texts(),
            std::vector<std::string>{"FT_SetDataCharacteristics - General IO error..."});

  // A failed baud rate ends the set-up but leaves the box open.
  link_.CloseInterface();
  // Starts the second half with no handle, so that the non-zero one checked below can only come
  // from the new open.
  state_.FTHandle = 0;
  dialogs_.messages.clear();
  // Drops the greeting recorded during the first connection; otherwise SentBytes() below would not
  // be empty.
  box.ClearRecord();
  driver_.ForceStatus(sim::FtCall::SetBaudRate, FT_INVALID_BAUD_RATE);
  EXPECT_FALSE(Connect());
  // A false result does not always mean that no box is open. After a baud rate failure the handle
  // stays set, whereas a bit mode failure sets it back to zero.
  EXPECT_NE(state_.FTHandle, 0u);
  // The baud rate is set before the greeting, so a box whose rate could not be set is sent
  // nothing.
  EXPECT_TRUE(box.SentBytes().empty());
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"FT_SetBaudRate - Invalid baud rate..."});
}

TEST_F(DiscoveryTest, ALostBoxIsForgottenAndReleasedSilently) {
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  EXPECT_TRUE(Connect());
  EXPECT_TRUE(link_.LinkAlive());
  box.Unplug();
  // LinkAlive() does more than answer: when the box is gone it also closes the handle and sets
  // FTHandle to zero, without a message. Code that calls it must not go on using a handle it
  // copied earlier.
  EXPECT_FALSE(link_.LinkAlive());
  EXPECT_EQ(state_.FTHandle, 0u);
  EXPECT_EQ(driver_.CallCount(sim::FtCall::Close), 1);
  EXPECT_TRUE(dialogs_.messages.empty());

  EXPECT_FALSE(Connect());  // still unplugged
  box.Plug();
  // Because the old handle was released, the box can be opened afresh once it is back.
  EXPECT_TRUE(Connect());
  EXPECT_TRUE(link_.LinkAlive());
}

TEST_F(DiscoveryTest, PrimitivesWithNoBoxReturnInvalidHandleAndCallNothing) {
  // An arbitrary count that is not zero, to show that PurgeTx() leaves it alone when there is no
  // box to purge.
  state_.TxCount = 3;
  EXPECT_EQ(link_.PollRxQueue(), FT_INVALID_HANDLE);
  EXPECT_EQ(link_.PurgeRx(), FT_INVALID_HANDLE);
  EXPECT_EQ(link_.PurgeTx(), FT_INVALID_HANDLE);
  EXPECT_EQ(state_.TxCount, 3);
  EXPECT_EQ(link_.SetLinkTimeouts(2000, 2000), FT_INVALID_HANDLE);
  EXPECT_FALSE(link_.LinkAlive());
  link_.CloseInterface();
  // FT_INVALID_HANDLE comes from the link itself: a zero handle is never passed on to these driver
  // calls. Closing with no box open is likewise silent and does nothing.
  for (const auto call : {sim::FtCall::GetQueueStatus, sim::FtCall::Purge, sim::FtCall::SetTimeouts,
                          sim::FtCall::Read, sim::FtCall::Close}) {
    EXPECT_EQ(driver_.CallCount(call), 0);
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DiscoveryTest, CloseReportsAFailureAndKeepsTheHandle) {
  AddBoxWithChip("ORX001");
  EXPECT_TRUE(Connect());
  const FT_HANDLE handle = state_.FTHandle;
  driver_.ForceStatus(sim::FtCall::Close, FT_IO_ERROR);
  link_.CloseInterface();
  // After a failed close the device may still be open, and the handle is what a later attempt to
  // close it needs.
  EXPECT_EQ(state_.FTHandle, handle);
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"FT_Close - General IO error..."});
}

TEST_F(DiscoveryTest, TheDeviceDumpListsEveryEntry) {
  AddBoxWithChip("ORX001");
  driver_.AddBox("FT12AB", "USB Serial Converter");
  EXPECT_TRUE(Connect());
  // The argument asks for the dump to be shown; with false the device list is refreshed without a
  // message.
  link_.ListDevices(true);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  const platform::UserMessage& dump = dialogs_.messages[0];
  EXPECT_EQ(dump.icon, platform::MessageIcon::None);
  // Read back from the list, since the box is open by now and the driver chooses the handle's
  // value.
  const std::string handle = std::to_string(state_.DeviceInfoList[0].DeviceHandle);
  const std::string expectedStart =
      "Stevilo portov: 2\r\n\r\n"
      "Port 0:\r\nOrvexa interface .... Description\r\n" +
      handle + " .... DeviceHandle\r\n";
  EXPECT_EQ(dump.text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(dump.text.find("FT12AB .... SerialNumber\r\n\r\n"), std::string::npos);
  std::size_t lines = 0;
  // Moves on by two so that both characters of a line end are passed and each one is counted once.
  for (std::size_t at = dump.text.find("\r\n"); at != std::string::npos;
       at = dump.text.find("\r\n", at + 2)) {
    ++lines;
  }
  // The count line, an empty line, then nine lines for each of the two entries: the "Port"
  // heading, seven fields and an empty line, 20 in all.
  EXPECT_EQ(lines, 1u + 1u + 2u * 9u);
}

// Texts that fill their field with no zero byte, or that are not UTF-8, are
// read within the field and cannot upset anything.
TEST_F(DiscoveryTest, FieldsWithoutAZeroByteOrWithInvalidTextAreReadSafely) {
  sim::VirtualBox& box = AddBoxWithChip("ORX001");
  std::vector<char> description(64, 'x');
  const std::string name = "Orvexa interface";
  std::copy(name.begin(), name.end(), description.begin());
  // The name takes bytes 0 to 15 and is followed by four x, so the bad byte at 20 lies beyond what
  // the dump check at the end looks for.
  description[20] = static_cast<char>(0xFF);
  std::vector<char> serial(16, 'S');
  serial[3] = static_cast<char>(0xC3);  // a lead byte with no continuation
  driver_.SetRawStrings(box, serial, description);
  // A second device whose whole description is a cut-off sequence; it must be passed over without
  // disturbing the search.
  driver_.AddBox("BAD", std::string("\xE2\x82", 2));
  EXPECT_TRUE(Connect());
  // Sixteen bytes give sixteen characters: three S, one replacement and twelve S. The S after the
  // lead byte is kept, not swallowed as part of the bad sequence.
  EXPECT_EQ(state_.LastOpenedSerial, "SSS\xEF\xBF\xBDSSSSSSSSSSSS");
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &box);
  const std::string dump = link_.DeviceDump();
  EXPECT_NE(dump.find(std::string(name) + "xxx"), std::string::npos);
}

}  // namespace
}  // namespace orvexa::link
