// Serial numbers and descriptions as the device list gives them: fields
// filled to their end with no zero byte, and bytes that are not UTF-8. The
// box is found and remembered by the text they decode to, and that text
// goes into the settings file and comes back from it unchanged.
#include <algorithm>

#include "LinkFixture.h"

namespace orvexa::link {

using testing::LinkFixture;

namespace {

using Field = std::vector<char>;

Field FieldOf(const std::string& text) {
  return {text.begin(), text.end()};
}

class DeviceFieldInputTest : public LinkFixture {
 protected:
  std::string SettingsBytes() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The box is lost, and found again by the next connection.
  void Replug(sim::VirtualBox& box) {
    box.Unplug();
    EXPECT_FALSE(link_.LinkAlive());
    box.Plug();
    EXPECT_TRUE(Connect());
  }
};

TEST_F(DeviceFieldInputTest, ABoxWithAnUndecodableSerialIsFoundAgainByTheRememberedText) {
  sim::VirtualBox& other = AddBoxWithChip("ORX001");
  sim::VirtualBox& box = AddBoxWithChip("ORX002");
  Field serial(16, static_cast<char>(0xFF));  // no zero byte, no UTF-8
  serial[0] = 'Q';
  driver_.SetRawStrings(box, serial, FieldOf("Orvexa interface"));
  other.Unplug();  // so that the box is the one taken first
  ASSERT_TRUE(Connect());
  ASSERT_EQ(driver_.BoxOfHandle(state_.FTHandle), &box);
  std::string expected = "Q";
  for (int i = 0; i < 15; ++i) {
    expected += "\xEF\xBF\xBD";
  }
  EXPECT_EQ(state_.LastOpenedSerial, expected);
  const std::string remembered = SettingsBytes();
  EXPECT_NE(remembered.find("Last Opened=" + expected), std::string::npos);

  // With the other box back and listed first, the box used last is taken
  // again, and the settings file is not written.
  other.Plug();
  Replug(box);
  EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle), &box);
  EXPECT_EQ(SettingsBytes(), remembered);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Two serial numbers that differ only in bytes that are not UTF-8 decode to
// the same text; only one of the two boxes is opened, and no handle is kept
// open beside the one in use.
TEST_F(DeviceFieldInputTest, SerialsThatDecodeAlikeOpenOneBoxOnly) {
  sim::VirtualBox& first = AddBoxWithChip("ORX001");
  sim::VirtualBox& second = AddBoxWithChip("ORX002");
  driver_.SetRawStrings(first, Field{'A', static_cast<char>(0xFE)}, FieldOf("Orvexa interface"));
  driver_.SetRawStrings(second, Field{'A', static_cast<char>(0xFF)}, FieldOf("Orvexa interface"));
  WriteSettings("[Port Options]\nLast Opened=A\xEF\xBF\xBD\n");

  ASSERT_TRUE(Connect());
  EXPECT_EQ(driver_.CallCount(sim::FtCall::OpenEx), 1);
  EXPECT_NE(state_.FTHandle, 0u);
  link_.ListDevices(false);
  const auto opened =
      std::count_if(state_.DeviceInfoList.begin(), state_.DeviceInfoList.end(),
                    [](const FT_Device_Info_Node& node) { return node.Flags != 0; });
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DeviceFieldInputTest, ADescriptionIsReadOnlyWithinItsField) {
  struct Case {
    const char* serial;
    std::string description;  // 64 bytes, no zero byte
    bool isTheBox;
  };
  const std::string name = "Orvexa interface";
  const Case cases[] = {
      {"ENDS", std::string(64 - name.size(), '\x80') + name, true},
      {"CUT", std::string(64 - 10, 'x') + name.substr(0, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    ASSERT_EQ(c.description.size(), 64u);
    for (const auto& box : driver_.Boxes()) {
      box->Unplug();
    }
    sim::VirtualBox& box = AddBoxWithChip(c.serial);
    driver_.SetRawStrings(box, FieldOf(c.serial), FieldOf(c.description));
    EXPECT_EQ(Connect(), c.isTheBox);
    EXPECT_EQ(driver_.BoxOfHandle(state_.FTHandle) == &box, c.isTheBox);
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace orvexa::link
