// The display settings: the places and sizes of the three windows, the
// panel's mode, and whether the Chart window is shown and its span, kept per
// interface box in a section of the settings file named by the box's serial
// number.
#include <QCheckBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <charconv>
#include <optional>

#include "chart/ChartWindow.h"
#include "link/InterfaceLink.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/IniSettingsFile.h"
#include "platform/PathText.h"

namespace orvexa::mainwindow {

namespace {

constexpr const char* kSettingsTop = "SettingsTop";
constexpr const char* kSettingsLeft = "SettingsLeft";
constexpr const char* kDisplayTop = "DisplayTop";
constexpr const char* kDisplayLeft = "DisplayLeft";
constexpr const char* kSettingsHeight = "SettingsHeight";
constexpr const char* kSettingsWidth = "SettingsWidth";
constexpr const char* kDisplayHeight = "DisplayHeight";
constexpr const char* kDisplayWidth = "DisplayWidth";
constexpr const char* kDisplay = "Display";
constexpr const char* kChart = "Chart";
constexpr const char* kChartTop = "ChartTop";
constexpr const char* kChartLeft = "ChartLeft";
constexpr const char* kChartHeight = "ChartHeight";
constexpr const char* kChartWidth = "ChartWidth";
constexpr const char* kChartSpan = "ChartSpan";
constexpr const char* kPositionMode = "position";
constexpr const char* kTachoMode = "tacho";

// The whole text as a decimal integer, or nothing.
std::optional<int> ParseInteger(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// The desktop all screens make up together; a stored place or size that
// lies outside it, for example from a screen that is gone, is not applied.
std::optional<QRect> Desktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return std::nullopt;
  }
  return screen->virtualGeometry();
}

bool ShowableTop(int top) {
  const auto desktop = Desktop();
  return !desktop || (top >= desktop->top() && top <= desktop->bottom());
}

bool ShowableLeft(int left) {
  const auto desktop = Desktop();
  return !desktop || (left >= desktop->left() && left <= desktop->right());
}

bool ShowableHeight(int height) {
  const auto desktop = Desktop();
  return height > 0 && (!desktop || height <= desktop->height());
}

bool ShowableWidth(int width) {
  const auto desktop = Desktop();
  return width > 0 && (!desktop || width <= desktop->width());
}

// A missing key, a value that is not an integer or one that `acceptable`
// refuses keeps the current value; any other is applied at once.
template <typename Apply>
void ApplyInteger(const platform::IniSettingsFile& settings, const std::string& section,
                  const char* key, bool (*acceptable)(int), Apply&& apply) {
  const std::optional<int> value = ParseInteger(settings.ReadString(section, key, ""));
  if (value && acceptable(*value)) {
    apply(*value);
  }
}

bool ShownOrHidden(int value) {
  return value == 0 || value == 1;
}

bool ChartSpan(int seconds) {
  return std::ranges::find(chart::ChartWindow::kSpans, seconds) != chart::ChartWindow::kSpans.end();
}

}  // namespace

void TForm1::SaveDisplaySettings() {
  if (Form2 == nullptr) {
    return;
  }
  // Both windows' outer sizes carry the frame the main window's design has.
  const QSize frame(OuterWidth() - width(), OuterHeight() - height());
  const auto number = [](int value) { return std::to_string(value); };
  // The link's settings file, the one SettingsFile names once a connection
  // was tried.
  const platform::IniSettingsFile settings = link_.Settings();
  // All the keys in one replacement of the file: a failed write leaves the
  // file as it was.
  const std::string error = settings.WriteStrings(
      state_.LastOpenedSerial,
      {{kSettingsTop, number(y())},
       {kSettingsLeft, number(x())},
       {kDisplayTop, number(Form2->y())},
       {kDisplayLeft, number(Form2->x())},
       {kSettingsHeight, number(OuterHeight())},
       {kSettingsWidth, number(OuterWidth())},
       {kDisplayHeight, number(Form2->height() + frame.height())},
       {kDisplayWidth, number(Form2->width() + frame.width())},
       {kDisplay, Form2->RadioButton1->isChecked() ? kPositionMode : kTachoMode},
       {kChart, number(Chart->isVisible() ? 1 : 0)},
       {kChartTop, number(Chart->y())},
       {kChartLeft, number(Chart->x())},
       {kChartHeight, number(Chart->height() + frame.height())},
       {kChartWidth, number(Chart->width() + frame.width())},
       {kChartSpan, number(Chart->SpanSeconds())}});
  if (!error.empty()) {
    dialogs_.ShowWarning("Error", "Unable to write to " + platform::PathText(settings.Path()));
  }
}

void TForm1::LoadDisplaySettings() {
  if (Form2 == nullptr) {
    return;
  }
  const platform::IniSettingsFile settings = link_.Settings();
  const std::string& section = state_.LastOpenedSerial;
  // A value that no screen can show keeps the current value too.
  const auto apply = [&](const char* key, bool (*showable)(int), auto&& set) {
    ApplyInteger(settings, section, key, showable, set);
  };
  const QSize frame(OuterWidth() - width(), OuterHeight() - height());
  apply(kSettingsTop, ShowableTop, [this](int top) { move(x(), top); });
  apply(kSettingsLeft, ShowableLeft, [this](int left) { move(left, y()); });
  apply(kDisplayTop, ShowableTop, [this](int top) { Form2->move(Form2->x(), top); });
  apply(kDisplayLeft, ShowableLeft, [this](int left) { Form2->move(left, Form2->y()); });
  // The main window's size bounds apply: its width stays, its height is
  // held between its limits.
  apply(kSettingsHeight, ShowableHeight, [this](int height) { SetOuterHeight(height); });
  apply(kSettingsWidth, ShowableWidth,
        [this, frame](int width) { resize(width - frame.width(), height()); });
  apply(kDisplayHeight, ShowableHeight,
        [this, frame](int height) { Form2->resize(Form2->width(), height - frame.height()); });
  apply(kDisplayWidth, ShowableWidth,
        [this, frame](int width) { Form2->resize(width - frame.width(), Form2->height()); });

  // Checking a button that is already checked changes nothing; the other
  // switches the panel's mode and redraws its dial.
  if (settings.ReadString(section, kDisplay, kPositionMode) == kPositionMode) {
    Form2->RadioButton1->setChecked(true);
  } else {
    Form2->RadioButton2->setChecked(true);
  }

  ApplyChartPlace();
  if (chartShownPending_) {
    chartShownPending_ = false;
    // Checking "Show Chart" shows the window, which takes its place again.
    apply(kChart, ShownOrHidden, [this](int shown) { cbChart->setChecked(shown == 1); });
    // The span, like whether the window is shown, is the user's own choice
    // between loads: only these loads set it.
    apply(kChartSpan, ChartSpan, [this](int seconds) { Chart->SetSpanSeconds(seconds); });
  }
}

void TForm1::ApplyChartPlace() {
  const platform::IniSettingsFile settings = link_.Settings();
  const std::string& section = state_.LastOpenedSerial;
  const QSize frame(OuterWidth() - width(), OuterHeight() - height());
  ApplyInteger(settings, section, kChartTop, ShowableTop,
               [this](int top) { Chart->move(Chart->x(), top); });
  ApplyInteger(settings, section, kChartLeft, ShowableLeft,
               [this](int left) { Chart->move(left, Chart->y()); });
  ApplyInteger(settings, section, kChartHeight, ShowableHeight, [this, frame](int height) {
    Chart->resize(Chart->width(), height - frame.height());
  });
  ApplyInteger(settings, section, kChartWidth, ShowableWidth,
               [this, frame](int width) { Chart->resize(width - frame.width(), Chart->height()); });
}

void TForm1::ButtonSaveDisplaySettingsClick() {
  SaveDisplaySettings();
}

void TForm1::ButtonLoadDisplaySettingsClick() {
  chartShownPending_ = true;
  LoadDisplaySettings();
}

}  // namespace orvexa::mainwindow
