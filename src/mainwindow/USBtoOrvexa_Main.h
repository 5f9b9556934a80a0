#pragma once

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/LinkCapture.h"
#include "link/ReconnectionAttempts.h"
#include "widgets/ReadoutLabel.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace orvexa::chip {
struct ConfigurationFileContent;
struct ControlEnable;
struct FieldDef;
struct Readout;
struct ReadoutRecord;
}  // namespace orvexa::chip

namespace orvexa::chart {
class ChartWindow;
}  // namespace orvexa::chart
namespace orvexa::analysis {
struct TimedReadout;
}  // namespace orvexa::analysis

namespace orvexa::platform {
class Clock;
class ScreenSaver;
class SystemServices;
class UrlOpener;
class UserDialogs;
}  // namespace orvexa::platform
namespace orvexa::link {
class InterfaceLink;
struct SharedState;
}  // namespace orvexa::link
namespace orvexa::widgets {
class GlyphButton;
class RadioGroup;
class SpeedButton;
}  // namespace orvexa::widgets
namespace orvexa::panel {
class TForm2;
}  // namespace orvexa::panel

namespace orvexa::mainwindow {

class LogoImage;
class StatusBar;

// What the main window works with; all of it lives for the whole run.
struct MainWindowServices {
  link::SharedState& state;
  link::InterfaceLink& link;
  platform::SystemServices& system;
  platform::UserDialogs& dialogs;
  platform::Clock& clock;
  platform::ScreenSaver& screenSaver;
  platform::UrlOpener& urlOpener;
  std::string makerWebAddress;
  // The Chart window's "Capture link…"; no driver: no captures.
  chart::LinkCaptureServices linkCapture = {};
};

// The main window "Orvexa interface". Its controls carry the names the
// handlers use; each handler reads its controls, calls the link and the chip
// map, and writes its controls. The handlers are split over one source file
// per concern.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(MainWindowServices services, QWidget* parent = nullptr);
  ~TForm1() override;

  // The analogue panel is made after the main window.
  void SetPanel(panel::TForm2* panel);
  panel::TForm2* Panel() const { return Form2; }

  // Start-up and shutdown.
  void FormCreate();
  void FormClose();
  void WaitPollIdle();

  // Poll cycle and chip power.
  void Timer1Timer();
  void ReloadConfiguration();
  void BtnONClick();
  void BtnOFFClick();
  void CbBeriSkozClick();

  // Live readout.
  void RefreshReadout();
  void Btn_AR_posClick();
  void RbNumberClick();
  void RbdegreesClick();

  // Configuration view.
  void ShowConfiguration();

  // Configuration field editing.
  void RgREG35Click();
  void RgPdeeClick();
  void RgPDTRClick();
  void RgAGCDisClick();
  void RgPDintClick();
  void RgSignClick();
  void RgMONAGCClick();
  void RgBufSelClick();
  void RgABRiDisClick();
  void RgACCClick();
  void RgUVWClick();
  void RgSTHClick();
  void RgSSIClick();
  void RgDACClick();
  void RgDACTClick();

  // Chip address and zero position.
  void BtnDolociNaslovClick();
  void EdNaslovCipaExit();
  void BtnPresetZeroClick();
  void EdPosZExit();
  void BtnZeroCurrentPosClick();

  // EEPROM and configuration file.
  void BtnProgClick();
  void BtnReadClick();
  void BtnSaveClick();
  void BtnLoadClick();

  // Window layout and display settings.
  void SpeedButtonHideClick();
  void SpeedButtonHideMouseEnter();
  void cbDisplayClick();
  void CbRelPosPnlClick();
  void Image321Click();
  void ButtonSaveDisplaySettingsClick();
  void ButtonLoadDisplaySettingsClick();
  void SaveDisplaySettings();
  void LoadDisplaySettings();
  // The analogue panel's deactivation.
  void PanelDeactivated();
  // "Show Chart" shows or hides the Chart window (Chart.cpp).
  void cbChartClick();

  // The text of a status bar panel (0 to 2).
  QString StatusPanelText(int panel) const;
  // The passing note of a success shown over the status bar, or empty.
  QString StatusNote() const;
  // A note about the link that the user did not ask for (a replay that left
  // its capture), shown over the status bar longer than a note of success,
  // the whole text in its hint.
  void ShowLinkNote(const QString& text);
  // Whether the readout's values are no longer current: the last read of
  // the outputs failed, or none was made for more than kStaleAfterMs.
  bool ReadoutStale() const { return readoutStale_; }
  static constexpr std::uint32_t kStaleAfterMs = 500;
  // The outer size the window has with the design's frame around its client
  // area; the display settings store and apply outer sizes.
  int OuterHeight() const;
  void SetOuterHeight(int height);
  int OuterWidth() const;

  // Frame, header and status controls.
  widgets::SpeedButton* SpeedButtonHide = nullptr;
  QWidget* Panel1 = nullptr;
  LogoImage* Image321 = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel5 = nullptr;
  QWidget* Panel6 = nullptr;
  QWidget* Panel7 = nullptr;
  QWidget* Panel3 = nullptr;
  QCheckBox* cbDisplay = nullptr;
  QPushButton* ButtonSaveDisplaySettings = nullptr;
  QPushButton* ButtonLoadDisplaySettings = nullptr;
  QCheckBox* cbChart = nullptr;
  // The Chart window, made with the main window and kept for the whole run.
  chart::ChartWindow* Chart = nullptr;
  QWidget* PanelHiddenDisplay = nullptr;
  widgets::ReadoutLabel* LabelPOSdeg = nullptr;
  widgets::ReadoutLabel* LabelPOSInc = nullptr;
  // The box in use and how it answered lately, in the header row.
  QWidget* PanelLinkHealth = nullptr;
  QLabel* LblBoxSerial = nullptr;
  QLabel* LblReplies = nullptr;
  StatusBar* StBar1 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* CbRelPosPnl = nullptr;
  QTimer* Timer1 = nullptr;

  // Readout and command controls.
  QCheckBox* CbBeriSkoz = nullptr;
  QPushButton* Btn_AR_pos = nullptr;
  QGroupBox* GbRelativePosition = nullptr;
  widgets::ReadoutLabel* LblPosRel = nullptr;
  QRadioButton* RbNumber = nullptr;
  QRadioButton* Rbdegrees = nullptr;
  QGroupBox* GbAbsolutePosition = nullptr;
  widgets::ReadoutLabel* LblPosAbs = nullptr;
  QGroupBox* GbTachoInf = nullptr;
  widgets::ReadoutLabel* LblTaho = nullptr;
  QGroupBox* GbMagnetStatus = nullptr;
  widgets::ReadoutLabel* LblMagnetSt = nullptr;
  QGroupBox* GbAGCgain = nullptr;
  widgets::ReadoutLabel* LblAGCgain = nullptr;
  QPushButton* BtnON = nullptr;
  QPushButton* BtnOFF = nullptr;
  widgets::GlyphButton* BtnProg = nullptr;
  widgets::GlyphButton* BtnRead = nullptr;
  widgets::GlyphButton* BtnSave = nullptr;
  widgets::GlyphButton* BtnLoad = nullptr;

  // Settings controls.
  QGroupBox* GbChipAddress = nullptr;
  QLineEdit* EdNaslovCipa = nullptr;
  QPushButton* BtnDolociNaslov = nullptr;
  QGroupBox* GbZeroPreset = nullptr;
  QLineEdit* EdPosZ = nullptr;
  QPushButton* BtnPresetZero = nullptr;
  QPushButton* BtnZeroCurrentPos = nullptr;
  widgets::RadioGroup* RgACC = nullptr;
  widgets::RadioGroup* RgREG35 = nullptr;
  widgets::RadioGroup* RgPdee = nullptr;
  widgets::RadioGroup* RgPDTR = nullptr;
  widgets::RadioGroup* RgBufSel = nullptr;
  widgets::RadioGroup* RgUVW = nullptr;
  widgets::RadioGroup* RgSign = nullptr;
  widgets::RadioGroup* RgDACT = nullptr;
  widgets::RadioGroup* RgDAC = nullptr;
  widgets::RadioGroup* RgSTH = nullptr;
  widgets::RadioGroup* RgSSI = nullptr;
  widgets::RadioGroup* RgAGCDis = nullptr;
  widgets::RadioGroup* RgMONAGC = nullptr;
  widgets::RadioGroup* RgPDint = nullptr;
  widgets::RadioGroup* RgABRiDis = nullptr;

 signals:
  // Every view of the readout greys its values while they are not current.
  void ReadoutStaleChanged(bool stale);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Builds every control at its designed place (MainWindowControls.cpp).
  void CreateControls();
  void CreateHeaderControls();
  void CreateReadoutControls();
  void CreateSettingsControls();
  // Connects the controls' events to their handlers: the window's own
  // (MainWindowWiring.cpp), the poll cycle's and the layout's
  // (WindowLayout.cpp), and the configuration editing's (FieldEditingHandlers.cpp).
  void WireHandlers();
  void WireMonitoringHandlers();
  void WireEditingHandlers();
  void AssignHints();

  // The readout labels (ReadoutHandlers.cpp, ConfigurationView.cpp).
  void ShowNoReadout();
  void ShowPositionTexts(const chip::Readout& readout);
  void ShowReadoutLabels(const chip::Readout& readout);
  void WakeScreenSaverOnMove(std::int32_t positionCounts);
  // Staleness of the readout (ReadoutHandlers.cpp): a read of the outputs, or the
  // whole read of a reload, succeeded or failed; the tick's check of its age.
  void NoteReadout(bool fresh);
  void CheckReadoutAge();
  void SetReadoutStale(bool stale);
  std::optional<std::uint32_t> lastReadoutTick_;
  bool lastReadoutFailed_ = false;
  bool readoutStale_ = false;
  widgets::RadioGroup* FieldControl(const chip::FieldDef& def) const;
  void ApplyDependentEnables(const std::vector<chip::ControlEnable>& enables);
  // The panel draws its tacho scale for the range of the moment.
  void PassTachoRangeToPanel();

  // Poll cycle, power and window layout.
  // What a poll tick finds (PollCycle.cpp).
  enum class PollState { NoInterface, ChipNotPowered, ChipPowered };
  void ShowPollState(PollState found);
  // The bus scan of a tick: false when it does not leave exactly one chip.
  bool ScanForTheChip();
  void EnableSettingsControls(bool enabled);
  // The status bar's chip panel with the supply on: "Chip is powered", or,
  // when the last bus scan was answered with no chip, that none answers and
  // what to check. With the supply off or the box gone the bus is unknown.
  void ShowBusAnswer(bool empty);
  void ForgetBusAnswer();
  // ScanBus, and the status bar told when its reply says whether a chip
  // answers.
  bool ScanTheBus();
  bool busEmpty_ = false;
  // After a scan that ended properly: the warning when more than one chip
  // answered and the set of addresses differs from the one known before.
  void NoteFoundChips();
  void ForgetFoundChips();
  void ShowMoreThanOneChipWarning();
  // The addresses the last proper scan found, in order; empty while unknown.
  std::vector<std::uint8_t> knownChips_;
  // The readout over an outage of the box, and another box taken
  // (ReadoutOutages.cpp). While a recording runs, the readout the box's
  // loss stopped is resumed when the same box is back, its supply switched
  // on again if it was on; returns the state the tick goes on with.
  PollState HoldReadoutOverOutage(PollState found);
  // A tick that makes no readout tells the Chart window why.
  void TellChartWhyNoReadout(PollState found);
  // Names a box opened in place of the one in use before, and marks the
  // change in the Chart window.
  void NoteBoxInUse();
  struct RecordingOutage {
    std::optional<std::string> box;
    bool supplyWasOn = false;
    bool powerOnTried = false;
  };
  std::optional<RecordingOutage> recordingOutage_;
  PollState lastPollState_ = PollState::NoInterface;
  // The serial number of the box in use, or of the last one; nothing before
  // the first.
  std::optional<std::string> boxInUse_;
  // The box in use and the record of its replies, in the header row
  // (LinkHealth.cpp).
  void ShowLinkHealth();
  // A passing note of success over the status bar, taken away by the tick
  // after a few seconds (StatusNote.cpp).
  void ShowStatusNote(const QString& text);
  void ExpireStatusNote();
  std::optional<std::uint32_t> statusNoteTick_;
  std::uint32_t statusNoteMs_ = 0;
  // The settings area shown or folded away (WindowLayout.cpp).
  void ShowSettingsArea();
  void FoldSettingsArea();
  // Sets the show/hide button down and shows the settings area, unless it is
  // shown already.
  void UnfoldSettingsArea();
  void SetDisplaySettingsButtonsVisible(bool visible);
  // The Chart window: made with the main window, fed every readout
  // (Chart.cpp); its place and size with the display settings.
  void CreateChart();
  void FeedChart(const chip::ReadoutRecord& record, const analysis::TimedReadout& timed);
  void ApplyChartPlace();
  // Whether the next load of the display settings also opens or closes the
  // Chart window as saved: the first load, at start-up, and "LOAD DISPLAY
  // SETTINGS"; not the loads that come with every change of "Show Display".
  bool chartShownPending_ = true;
  // The poll cycle's attempts to open a box while none is open.
  link::ReconnectionAttempts reconnection_;

  // Configuration editing.
  // The one routine behind the fifteen radio-group handlers (FieldEditingHandlers.cpp).
  void EditConfigField(const chip::FieldDef& def);
  // The field's group, its dependent controls and derived value back on the
  // item the register holds as last read from the chip.
  void ShowHeldItem(const chip::FieldDef& def);
  // Leaving an edit field for another control of the window runs the field's
  // set operation, also when its text was not changed (FieldEditingHandlers.cpp).
  void RunFieldExit(QWidget* left, QWidget* entered);
  // Carries the connection to the application's focus changes; as a member
  // it ends that connection before the window's controls are taken down.
  QObject fieldExitWatch_;
  // True while an exit handler runs: the focus it gives back to its field
  // does not leave the control the user had gone to.
  bool runningFieldExit_ = false;
  // The set operations behind the address and zero buttons and fields
  // (AddressAndZeroHandlers.cpp).
  void SetChipAddressFromField();
  void SetZeroPositionFromField();
  // A failure of a configuration change, in the window's own error box.
  void ShowEditingError(std::string_view text);
  // Refuses a file that would move the chip onto another chip's address, and
  // asks before a load that changes the configuration, telling the changes
  // field by field, or a file this program did not save
  // (ConfigurationFileHandlers.cpp).
  bool ConfirmLoad(const std::string& name, const chip::ConfigurationFileContent& content);

  MainWindowServices services_;
  // Set once closing has switched the chip off and closed the link: Windows
  // may ask the window to close more than once, and the handle is then the
  // driver's again.
  bool linkClosedForExit_ = false;
  link::SharedState& state_;
  link::InterfaceLink& link_;
  platform::UserDialogs& dialogs_;
  panel::TForm2* Form2 = nullptr;
};

}  // namespace orvexa::mainwindow
