/*
 * Checks the wording shown for driver status codes, first from FtErrorText alone and then through
 * ReportFTError, which puts the name of the failed call in front of that text and hands the result
 * to the dialogs as an error message.
 */
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "link/FtErrorText.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

TEST(FtErrorTextTest, EveryStatusHasItsText) {
  // Each text brings its own leading space, because it is appended directly to a call name. The
  // last two statuses have no text of their own; the largest one shows that the number is printed
  // as unsigned, not as -1.
  const std::pair<FT_STATUS, const char*> cases[] = {
      {1, " - Invalid handle..."},
      {2, " - Device not found..."},
      {3, " - Device not opened..."},
      {4, " - General IO error..."},
      {5, " - Insufficient resources..."},
      {6, " - Invalid parameter..."},
      {7, " - Invalid baud rate..."},
      {8, " Device not opened for erase..."},
      {9, " Device not opened for write..."},
      {10, " - Failed to write..."},
      {11, " - EEPROM read failed..."},
      {12, " - EEPROM write failed..."},
      {13, " - EEPROM erase failed..."},
      {14, " - EEPROM not present..."},
      {15, " - EEPROM not programmed..."},
      {16, " - Invalid arguments..."},
      {17, " - Other error ..."},
      {18, " - Unknown error (status 18)."},
      {4294967295u, " - Unknown error (status 4294967295)."},
  };
  for (const auto& [status, text] : cases) {
    EXPECT_EQ(FtErrorText(status), text) << status;
  }
}

class ReportFTErrorTest : public LinkFixture {};

TEST_F(ReportFTErrorTest, ShowsAnErrorBoxOnlyForAFailure) {
  // Success shows nothing, so a caller can pass on a status without testing it first.
  link_.ReportFTError("FT_Close", FT_OK);
  EXPECT_TRUE(dialogs_.messages.empty());
  link_.ReportFTError("Open_USB_Device_By_Serial_Number", FT_DEVICE_NOT_FOUND);
  link_.ReportFTError("FT_Read", 99);
  EXPECT_EQ(dialogs_.messages,
            (std::vector<platform::UserMessage>{
                {platform::MessageIcon::Error, "",
                 "Open_USB_Device_By_Serial_Number - Device not found..."},
                {platform::MessageIcon::Error, "", "FT_Read - Unknown error (status 99)."}}));
}

}  // namespace
}  // namespace orvexa::link
