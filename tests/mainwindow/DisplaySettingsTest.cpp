// The display settings: both windows' places and sizes and the panel's mode,
// saved and loaded per interface box in the settings file.
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>

#include <fstream>

#include "MainWindowFixture.h"
#include "chart/ChartWindow.h"
#include "platform/IniSettingsFile.h"
#include "platform/SettingsLocation.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Works on the real settings file in the test's folder. The helpers read it back raw, place the
// windows and change boxes, so a test can save, disturb the windows and load again.
class DisplaySettingsTest : public MainWindowFixture {
 protected:
  // The lines of one section of the settings file, in their order.
  std::vector<std::string> SectionLines(const std::string& section) const {
    std::ifstream in(link_.SettingsPath());
    std::vector<std::string> lines;
    // Lines before the first header belong to the section with the empty name, so for that section
    // reading starts inside.
    bool inside = section.empty();
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.front() == '[') {
        // Every header decides anew, so reading stops at the next section and resumes if the same
        // header comes again.
        inside = line == "[" + section + "]";
      } else if (inside && !line.empty()) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  // The panel's size is its client size, without the frame. The main window is only moved and its
  // size is left alone.
  void Place(QPoint main, QPoint panel, QSize panelSize) {
    form_->move(main);
    panel_->move(panel);
    panel_->resize(panelSize);
  }
  void ExpectPlaced(QPoint main, QPoint panel, QSize panelSize) {
    EXPECT_EQ(form_->pos(), main);
    EXPECT_EQ(panel_->pos(), panel);
    EXPECT_EQ(panel_->size(), panelSize);
  }

  // Reconnects to the box with this serial: every other box is unplugged.
  void SwitchToBox(const std::string& serial) {
    // The wanted box is plugged in and all others are pulled in the same pass, so only one box is
    // left to connect to.
    for (const auto& box : driver_.Boxes()) {
      if (box->SerialNumber() == serial) {
        box->Plug();
      } else {
        box->Unplug();
      }
    }
    // Two timer ticks are allowed for dropping the old box and opening the new one.
    form_->Timer1Timer();
    form_->Timer1Timer();
    // Settings are kept per serial, so the switch has to be proven before anything is saved. A
    // failing ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(state_.LastOpenedSerial, serial);
  }
};

TEST_F(DisplaySettingsTest, SavingWritesEveryKeyInOrderInTheBoxesSection) {
  AddBox("ORX001");
  Start();
  // Points are x, y while the file has Top before Left, so {30, 40} becomes SettingsTop=40 and
  // SettingsLeft=30.
  Place({30, 40}, {100, 120}, {300, 310});
  panel_->RadioButton2->setChecked(true);
  form_->Chart->move(200, 210);
  form_->Chart->resize(400, 380);
  form_->Chart->SetSpanSeconds(600);
  form_->ButtonSaveDisplaySettings->click();
  // Outer sizes: the frame of 16 x 38 around the client area. The Chart
  // window's keys follow the nine of the main window and the panel.
  EXPECT_EQ(SectionLines("ORX001"),
            (std::vector<std::string>{"SettingsTop=40", "SettingsLeft=30", "DisplayTop=120",
                                      "DisplayLeft=100", "SettingsHeight=500", "SettingsWidth=686",
                                      "DisplayHeight=348", "DisplayWidth=316", "Display=tacho",
                                      "Chart=0", "ChartTop=210", "ChartLeft=200", "ChartHeight=418",
                                      "ChartWidth=416", "ChartSpan=600"}));
  // The serial of the last opened box lives in a section of its own and must survive the save.
  EXPECT_EQ(SectionLines("Port Options"), std::vector<std::string>{"Last Opened=ORX001"});
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DisplaySettingsTest, TwoBoxesKeepTheirOwnPlacesAndModes) {
  AddBox("ORX001");
  AddBox("ORX002");
  Start();
  form_->Timer1Timer();
  ASSERT_EQ(state_.LastOpenedSerial, "ORX001");
  // The first box is saved in position mode, the panel's mode at the start. The second one is
  // saved in tacho mode below.
  Place({10, 20}, {200, 210}, {300, 320});
  form_->SaveDisplaySettings();

  SwitchToBox("ORX002");
  Place({30, 40}, {250, 260}, {400, 420});
  panel_->RadioButton2->setChecked(true);
  form_->SaveDisplaySettings();

  // Moves everything away from both saved layouts, so a load that did nothing would be noticed.
  Place({0, 0}, {0, 0}, {500, 500});
  SwitchToBox("ORX001");
  // Loaded through the button here and by a direct call below, so both ways are covered.
  form_->ButtonLoadDisplaySettings->click();
  ExpectPlaced({10, 20}, {200, 210}, {300, 320});
  // The panel was last in tacho mode, so the first box's own mode must have come from the file.
  EXPECT_TRUE(panel_->RadioButton1->isChecked());

  SwitchToBox("ORX002");
  form_->LoadDisplaySettings();
  ExpectPlaced({30, 40}, {250, 260}, {400, 420});
  EXPECT_TRUE(panel_->RadioButton2->isChecked());
}

TEST_F(DisplaySettingsTest, WithNoBoxEverOpenedTheSectionWithTheEmptyNameIsUsed) {
  Start();
  ASSERT_EQ(state_.LastOpenedSerial, "");
  // Before any connection attempt the path is the one beside the program.
  state_.SettingsFile.clear();
  Place({11, 12}, {13, 14}, {315, 316});
  form_->SaveDisplaySettings();
  // Reads the file by its literal name in the test's folder, so the path is checked as well as the
  // value: 13 is the panel's x.
  EXPECT_EQ(
      platform::IniSettingsFile(folder_ / "orvexa-interface.ini").ReadString("", "DisplayLeft", ""),
      "13");
  Place({0, 0}, {0, 0}, {400, 400});
  form_->LoadDisplaySettings();
  ExpectPlaced({11, 12}, {13, 14}, {315, 316});
}

// What a stored value does: applied, held at the main window's bounds, or
// ignored when it is no integer or no screen can show it.
enum class Measure {
  MainTop,
  MainLeft,
  MainHeight,
  MainWidth,
  PanelTop,
  PanelHeight,
  PanelWidth,
  ChartLeft,
  ChartHeight,
  ChartWidth
};

// One key stored alone in an otherwise empty file, and the one measure it may affect.
struct StoredValueCase {
  const char* name;
  const char* key;
  // Raw text as it would stand in the file, so that malformed numbers can be given too.
  const char* value;
  Measure measure;
  // For the main window an outer size, for the panel and the Chart window a client size:
  // DisplayHeight 338 less 38 of frame gives 300, and ChartWidth 516 less 16 gives 500. For an
  // ignored value it is the measure from before the load.
  int expected;
};

// Before the load: main window at (50, 60), outer height 300; panel at
// (70, 80), client size 400 x 420 (outer 416 x 458); Chart window at
// (90, 100), client size 300 x 320.
const StoredValueCase kStoredValues[] = {
    {"TopApplied", "SettingsTop", "25", Measure::MainTop, 25},
    {"LeftAtTheDesktopsEdge", "SettingsLeft", "0", Measure::MainLeft, 0},
    {"HeightApplied", "SettingsHeight", "250", Measure::MainHeight, 250},
    {"HeightHeldAtItsTop", "SettingsHeight", "550", Measure::MainHeight, 500},
    {"HeightHeldAtItsFoot", "SettingsHeight", "60", Measure::MainHeight, 100},
    {"WidthStays", "SettingsWidth", "700", Measure::MainWidth, 686},
    {"PanelHeightApplied", "DisplayHeight", "338", Measure::PanelHeight, 300},
    {"PanelWidthApplied", "DisplayWidth", "216", Measure::PanelWidth, 200},
    {"NotANumber", "SettingsHeight", "abc", Measure::MainHeight, 300},
    {"TrailingText", "SettingsTop", "25px", Measure::MainTop, 60},
    {"Empty", "DisplayTop", "", Measure::PanelTop, 80},
    {"Fraction", "DisplayWidth", "216.5", Measure::PanelWidth, 400},
    {"BeyondAnyScreen", "SettingsTop", "99999", Measure::MainTop, 60},
    {"AboveAnyScreen", "DisplayTop", "-99999", Measure::PanelTop, 80},
    {"NoHeight", "DisplayHeight", "0", Measure::PanelHeight, 420},
    {"NegativeHeight", "SettingsHeight", "-300", Measure::MainHeight, 300},
    {"TallerThanTheDesktop", "DisplayHeight", "99999", Measure::PanelHeight, 420},
    {"TooLargeForAnInteger", "SettingsLeft", "99999999999", Measure::MainLeft, 50},
    {"ChartLeftApplied", "ChartLeft", "30", Measure::ChartLeft, 30},
    {"ChartHeightApplied", "ChartHeight", "438", Measure::ChartHeight, 400},
    {"ChartWidthApplied", "ChartWidth", "516", Measure::ChartWidth, 500},
    {"ChartLeftNotANumber", "ChartLeft", "3O", Measure::ChartLeft, 90},
    {"ChartLeftBeyondAnyScreen", "ChartLeft", "99999", Measure::ChartLeft, 90},
    {"ChartNoWidth", "ChartWidth", "0", Measure::ChartWidth, 300},
};

class StoredValueTest : public DisplaySettingsTest,
                        public ::testing::WithParamInterface<StoredValueCase> {};

// A usable height outside the main window's bounds is held at 100 or 500: 60 gives 100 and 550
// gives 500. An unusable one is dropped before that, so -300 leaves the height at 300 and does not
// raise it to 100.
TEST_P(StoredValueTest, IsAppliedHeldOrIgnored) {
  const StoredValueCase& c = GetParam();
  Start();
  // The places used here lie on the test platform's desktop.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // The main window stands at y = 60 and can grow to 500, so its foot reaches 560.
  ASSERT_GE(desktop.height(), 560);
  form_->move(50, 60);
  form_->SetOuterHeight(300);
  Place({50, 60}, {70, 80}, {400, 420});
  form_->Chart->setGeometry(90, 100, 300, 320);
  // WriteString returns an error text, empty on success. No box was opened, so the section with
  // the empty name is the one the load reads.
  ASSERT_EQ(platform::IniSettingsFile(link_.SettingsPath()).WriteString("", c.key, c.value), "");
  form_->LoadDisplaySettings();
  // The switch has no default, so a compiler can warn when a new Measure is not handled. The -1
  // after it equals none of the expected values.
  const int measured = [&] {
    switch (c.measure) {
      case Measure::MainTop:
        return form_->y();
      case Measure::MainLeft:
        return form_->x();
      case Measure::MainHeight:
        return form_->OuterHeight();
      case Measure::MainWidth:
        return form_->OuterWidth();
      case Measure::PanelTop:
        return panel_->y();
      case Measure::PanelHeight:
        return panel_->height();
      case Measure::PanelWidth:
        return panel_->width();
      case Measure::ChartLeft:
        return form_->Chart->x();
      case Measure::ChartHeight:
        return form_->Chart->height();
      case Measure::ChartWidth:
        return form_->Chart->width();
    }
    return -1;
  }();
  EXPECT_EQ(measured, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest, ::testing::ValuesIn(kStoredValues),
                         [](const auto& row) { return std::string(row.param.name); });

// In each row the mode before the load is the opposite of the one expected after it, so a load
// that changed nothing would fail.
struct ModeCase {
  const char* name;
  const char* stored;  // null: no "Display" key
  bool tachoBefore;
  bool tachoAfter;
};

// Only the exact, lower-case "position" or a missing key selects the position mode. Any other text
// means tacho.
const ModeCase kModes[] = {
    {"PositionSelectsPosition", "position", true, false},
    {"CapitalPositionSelectsTacho", "Position", false, true},
    {"TachoSelectsTacho", "tacho", false, true},
    {"AnythingElseSelectsTacho", "dial", false, true},
    {"MissingSelectsPosition", nullptr, true, false},
};

class StoredModeTest : public DisplaySettingsTest,
                       public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StoredModeTest, SelectsThePanelsMode) {
  const ModeCase& c = GetParam();
  Start();
  // Rows that begin in position mode need no step, as the panel starts that way.
  if (c.tachoBefore) {
    panel_->RadioButton2->setChecked(true);
  }
  if (c.stored != nullptr) {
    ASSERT_EQ(platform::IniSettingsFile(link_.SettingsPath()).WriteString("", "Display", c.stored),
              "");
  }
  form_->LoadDisplaySettings();
  EXPECT_EQ(panel_->RadioButton2->isChecked(), c.tachoAfter);
  // Both buttons are checked, so a state with both or neither selected fails.
  EXPECT_NE(panel_->RadioButton1->isChecked(), c.tachoAfter);
}

INSTANTIATE_TEST_SUITE_P(Modes, StoredModeTest, ::testing::ValuesIn(kModes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DisplaySettingsTest, TheModeItAlreadyHasDoesNotRedrawTheDial) {
  Start();
  panel_->RadioButton2->setChecked(true);
  ASSERT_EQ(platform::IniSettingsFile(link_.SettingsPath()).WriteString("", "Display", "tacho"),
            "");
  // Set up after the first switch to tacho, so only toggles caused by the load are counted.
  // Without a toggle nothing tells the dial to redraw.
  QSignalSpy switches(panel_->RadioButton2, &QRadioButton::toggled);
  form_->LoadDisplaySettings();
  EXPECT_EQ(switches.count(), 0);
}

TEST_F(DisplaySettingsTest, AnUnwritableSettingsFileIsReported) {
  // A folder where the settings file should be cannot be replaced by a file.
  std::filesystem::create_directories(link_.SettingsPath());
  Start();
  form_->SaveDisplaySettings();
  // Compares the whole list, so exactly one message may appear, with this icon, title and text.
  EXPECT_EQ(dialogs_.messages, (std::vector<platform::UserMessage>{
                                   {platform::MessageIcon::Warning, "Error",
                                    "Unable to write to " + link_.SettingsPath().string()}}));
}

// An installed program's display settings come from the file beside it until
// it saves them: they then go to the user's folder, and that file is left
// as it was.
TEST_F(DisplaySettingsTest, AnInstalledProgramSavesThemInTheUsersFolder) {
  const std::filesystem::path program = folder_ / "program" / "orvexa-interface";
  const std::filesystem::path beside = folder_ / "program" / "orvexa-interface.ini";
  std::filesystem::create_directories(beside.parent_path());
  // Without a section header these keys belong to the section with the empty name, the one used as
  // long as no box was opened.
  const std::string shipped = "SettingsTop=22\nSettingsLeft=21\nDisplay=tacho\n";
  std::ofstream(beside, std::ios::binary) << shipped;
  // A second link with its own settings location. Start hands it to the windows in place of the
  // fixture's link_.
  link::InterfaceLink installed(
      state_, driver_, clock_, dialogs_,
      platform::ChooseSettingsLocation(program, false, folder_ / "config"));
  Start(&installed);
  form_->LoadDisplaySettings();
  // SettingsLeft is 21 and SettingsTop is 22, so these can only come from the shipped file.
  EXPECT_EQ(form_->pos(), QPoint(21, 22));
  EXPECT_TRUE(panel_->RadioButton2->isChecked());

  Place({31, 32}, {13, 14}, {315, 316});
  form_->SaveDisplaySettings();
  EXPECT_TRUE(dialogs_.messages.empty());
  const platform::IniSettingsFile user(folder_ / "config" / "orvexa-interface" /
                                       "orvexa-interface.ini");
  // Read from the user's folder directly, which shows where the save went. The tacho mode taken
  // over from the shipped file is stored there too.
  EXPECT_EQ(user.ReadString("", "SettingsLeft", ""), "31");
  EXPECT_EQ(user.ReadString("", "Display", ""), "tacho");
  std::ifstream in(beside, std::ios::binary);
  // Compared byte for byte, so even a rewrite with the same settings in another layout would fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            shipped);
  Place({0, 0}, {0, 0}, {400, 400});
  form_->LoadDisplaySettings();
  // The user's file now wins over the shipped one, which would have put the main window at (21,
  // 22).
  ExpectPlaced({31, 32}, {13, 14}, {315, 316});
  // The windows go before the link they use.
  panel_.reset();
  form_.reset();
}

}  // namespace
}  // namespace orvexa::mainwindow
