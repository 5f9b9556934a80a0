// Start-up and shutdown of the main window, and the short wait with which a
// user action steps aside for a poll tick that is still running.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLocale>
#include <QTimer>

#include "chart/ChartWindow.h"
#include "chart/RecordingBar.h"
#include "link/InterfaceLink.h"
#include "mainwindow/DesignFonts.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/USBtoOrvexa_Main.h"
#include "panel/AnaloguePanel.h"
#include "platform/Clock.h"
#include "platform/SystemServices.h"
#include "widgets/CaptionFit.h"
#include "widgets/GroupFrame.h"
#include "widgets/SpeedButton.h"

namespace orvexa::mainwindow {

namespace {

constexpr int kClientWidth = 670;
constexpr int kClientHeight = 462;
// The frame the design's outer sizes include around the client area.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 38;
constexpr int kMinOuterHeight = 100;
constexpr int kMaxOuterHeight = 500;
constexpr std::uint32_t kFirstTickLead = 10000;
constexpr double kPollIdleStepUs = 505;

}  // namespace

TForm1::TForm1(MainWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      state_(services_.state),
      link_(services_.link),
      dialogs_(services_.dialogs) {
  setObjectName("Form1");
  setWindowTitle("Orvexa interface");
  setFont(DesignFont("Tahoma", 11));
  setFixedWidth(kClientWidth);
  setMinimumHeight(kMinOuterHeight - kFrameHeight);
  setMaximumHeight(kMaxOuterHeight - kFrameHeight);
  resize(kClientWidth, kClientHeight);
  move(0, 0);
  CreateControls();
  CreateChart();
  widgets::FitCaptionsToWidth(this);
  for (QGroupBox* group : {GbChipAddress, GbZeroPreset}) {
    widgets::FitIntoFrame(*group);
  }
  WireHandlers();
  FormCreate();
  Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::SetPanel(panel::TForm2* panel) {
  Form2 = panel;
  connect(Form2, &panel::TForm2::zeroSpotClicked, this, [this] { BtnZeroCurrentPosClick(); });
  connect(Form2, &panel::TForm2::deactivated, this, [this] { PanelDeactivated(); });
  connect(this, &TForm1::ReadoutStaleChanged, Form2, &panel::TForm2::SetStale);
  Form2->SetStale(readoutStale_);
  PassTachoRangeToPanel();
}

void TForm1::PassTachoRangeToPanel() {
  if (Form2 != nullptr) {
    Form2->SetTachoFullScale(state_.TachoFullScale);
  }
}

void TForm1::FormCreate() {
  // The logo strip beside the hide button, then an orange and a grey strip
  // across the whole window down to the display strip.
  Panel1->setGeometry(SpeedButtonHide->width(), 0, width() - SpeedButtonHide->width(),
                      Panel1->height());
  Panel6->setGeometry(0, Panel1->y() + Panel1->height(), width(), 8);
  Panel7->setGeometry(0, Panel6->y() + Panel6->height(), width(), 2);

  state_.LastDeviceListTick = services_.clock.TickCount() - kFirstTickLead;
  services_.system.CalibrateDelay();
  link::InterfaceLink::UseBoxCharacteristics(state_);
  // The first connection attempt: a failure it shows is not shown again by
  // the poll cycle's attempts that fail the same way.
  reconnection_.Attempt(link_);
  if (state_.FTHandle != 0) {
    link_.PowerOn();
  }
  state_.FoundAddresses.clear();
  // Every number the program formats uses '.'; the readout's own formatting
  // does not depend on the locale, and neither do the toolkit's numbers.
  QLocale::setDefault(QLocale::c());
  state_.ChipAddress = 0;
  state_.RegMirror.fill(0);
  state_.FieldEditsArmed = true;
  StBar1->SetPanelText(2, "Software version: " +
                              QString::fromStdString(platform::SystemServices::GetVersionString()));
  AssignHints();
}

void TForm1::FormClose() {
  // Nothing polls once the window has closed: a tick would reopen the box.
  Timer1->stop();
  if (state_.FTHandle != 0 && !linkClosedForExit_) {
    link_.PowerOff();
    link_.CloseInterface();
    linkClosedForExit_ = true;
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A recording and a capture end with the program, which waits only a
  // moment for a disk that stalls; a capture still takes the chip switched
  // off and the link closed.
  FormClose();
  Chart->Recording->FinishForExit();
  event->accept();
}

void TForm1::WaitPollIdle() {
  while (state_.PollBusy) {
    QCoreApplication::processEvents();
    services_.system.DelayMicroseconds(kPollIdleStepUs);
  }
}

QString TForm1::StatusPanelText(int panel) const {
  return StBar1->PanelText(panel);
}

int TForm1::OuterHeight() const {
  return height() + kFrameHeight;
}

void TForm1::SetOuterHeight(int outerHeight) {
  resize(width(), outerHeight - kFrameHeight);
}

int TForm1::OuterWidth() const {
  return width() + kFrameWidth;
}

}  // namespace orvexa::mainwindow
