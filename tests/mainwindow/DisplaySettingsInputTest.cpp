// Display settings from settings files the program did not write, or that
// cannot be written: nothing but a whole, showable value is applied, a load
// leaves the file byte for byte as it was, and a save that cannot be made
// says so and creates nothing.
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <iterator>

#include "MainWindowFixture.h"
#include "chart/ChartWindow.h"
#include "platform/IniSettingsFile.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

namespace fs = std::filesystem;

class DisplaySettingsInputTest : public MainWindowFixture {
 protected:
  fs::path SettingsPath() const { return link_.SettingsPath(); }

  void WriteSettings(const std::string& bytes) const {
    std::ofstream(SettingsPath(), std::ios::binary) << bytes;
  }
  std::string SettingsBytes() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The windows' places and sizes, the panel's mode and whether the Chart
  // window is shown.
  struct Layout {
    QRect main;
    QRect panel;
    bool tacho;
    QRect chart;
    bool chartShown;
    bool operator==(const Layout&) const = default;
  };
  Layout Current() const {
    return {form_->geometry(), panel_->geometry(), panel_->RadioButton2->isChecked(),
            form_->Chart->geometry(), form_->Chart->isVisible()};
  }
};

// No box was ever opened here, so the section with the empty name is used.
TEST_F(DisplaySettingsInputTest, GarbageInTheFileIsNotAppliedAndTheFileNotChanged) {
  const std::string keys[] = {"SettingsTop",    "SettingsLeft",  "DisplayTop",    "DisplayLeft",
                              "SettingsHeight", "SettingsWidth", "DisplayHeight", "DisplayWidth",
                              "Chart",          "ChartTop",      "ChartLeft",     "ChartHeight",
                              "ChartWidth"};
  const auto everyKey = [&keys](const std::string& value) {
    std::string section = "[]\n";
    for (const std::string& key : keys) {
      section += key + value + "\n";
    }
    return section + "Display=position\n";
  };
  const std::pair<const char*, std::string> files[] = {
      {"garbage lines", "garbage\n[[\n]\n=12\n" + everyKey("=x12")},
      {"binary bytes", everyKey(std::string("=\x01\xFF\xFE\x80", 5))},
      {"huge numbers", everyKey("=99999999999999999999999999999999")},
      {"huge negative numbers", everyKey("=-99999999999999999999999999999999")},
      {"keys without values", everyKey("=")},
      {"keys without equals signs", everyKey("")},
      {"digits of another script", everyKey("=\xD9\xA3\xD9\xA3")},
  };
  Start();
  form_->move(50, 60);
  panel_->move(70, 80);
  panel_->resize(400, 420);
  form_->Chart->setGeometry(90, 100, 300, 320);
  const Layout before = Current();
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    WriteSettings(bytes);
    form_->ButtonLoadDisplaySettings->click();  // the Chart window's state too
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(SettingsBytes(), bytes);
  }

  // No file at all.
  fs::remove(SettingsPath());
  form_->LoadDisplaySettings();
  EXPECT_EQ(Current(), before);
  EXPECT_FALSE(fs::exists(SettingsPath()));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DisplaySettingsInputTest, ASaveIntoAMissingFolderSaysSoAndCreatesNothing) {
  fs::remove_all(folder_);
  Start();
  form_->LoadDisplaySettings();
  EXPECT_TRUE(dialogs_.messages.empty());
  form_->SaveDisplaySettings();
  EXPECT_EQ(dialogs_.Texts(),
            std::vector<std::string>{"Unable to write to " + SettingsPath().string()});
  EXPECT_FALSE(fs::exists(folder_));
}

// The section of a box whose serial number is not UTF-8 and fills its field
// is named by the text it decodes to, and the settings come back from it.
TEST_F(DisplaySettingsInputTest, ASerialThatIsNotUtf8NamesASectionThatComesBack) {
  sim::VirtualBox& box = driver_.AddBox("ORX001");
  box.AddChip(0);
  std::vector<char> serial(16, static_cast<char>(0xC3));  // lead bytes only
  const std::string description = "Orvexa interface";
  driver_.SetRawStrings(box, serial, {description.begin(), description.end()});
  Start();
  ASSERT_NE(state_.FTHandle, 0u);
  form_->move(31, 32);
  panel_->move(33, 34);
  panel_->RadioButton2->setChecked(true);
  form_->SaveDisplaySettings();
  ASSERT_TRUE(dialogs_.messages.empty());
  const Layout saved = Current();

  form_->move(80, 90);
  panel_->move(100, 110);
  panel_->RadioButton1->setChecked(true);
  const std::string bytes = SettingsBytes();
  form_->LoadDisplaySettings();
  EXPECT_EQ(Current(), saved);
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_EQ(
      platform::IniSettingsFile(SettingsPath()).ReadString(state_.LastOpenedSerial, "Display", ""),
      "tacho");
}

}  // namespace
}  // namespace orvexa::mainwindow
