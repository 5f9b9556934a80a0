/*
 * Runs the lab's two measurements and shows what they give. A click sets one of the two optional
 * runs, AddReadout feeds it the readouts handed in from outside, and Finish ends it, either when
 * it is complete or early through Stop. At most one run is set at a time; the click handlers see
 * to that, and the rest relies on it. flow_ and provenance_ describe the current run and are
 * renewed by Start, while noise_ and linearity_ outlive the run and are what the report is made
 * from.
 */
#include "lab/LabWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <string>

#include "chip/NumberFormat.h"
#include "lab/ErrorCurvePlot.h"
#include "lab/HistogramPlot.h"
#include "lab/LabFigures.h"
#include "lab/LabReportFiles.h"
#include "platform/PathText.h"
#include "platform/UserDialogs.h"
#include "widgets/FirstPlacement.h"
#include "widgets/StaleLook.h"

namespace orvexa::lab {

namespace {

constexpr int kDesignWidth = 960;
constexpr int kDesignHeight = 680;
// The bar counts whole steps, so a run's progress is multiplied by this: 0.25 shows as 250.
constexpr int kProgressSteps = 1000;
// At 20 readouts a second this is a run of 5000 seconds, about 83 minutes.
constexpr int kMostReadouts = 100'000;
constexpr int kFewestReadouts = 10;
constexpr double kMostTurns = 100.0;
// The plots' size in the report's picture.
constexpr int kPicturePlotWidth = 640;
constexpr int kPicturePlotHeight = 420;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Plain text is set because QLabel otherwise guesses the format, and a text with angle brackets
// could be taken for markup.
QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// Works on a copy of the label's palette, so that its other colours stay as they are.
void Colour(QLabel& label, const QColor& colour) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

// The reason a run gave no figures, or nothing.
void ShowRefusal(QLabel& label, const std::string& reason) {
  // The text is set for an empty reason too; hiding the label keeps the bare prefix out of sight.
  label.setText(Text("No figures: " + reason));
  label.setVisible(!reason.empty());
}

// The normal colour comes from the caller, not from the label, which may still be red from the run
// before and would otherwise stay so.
void ShowVerdict(QLabel& label, const analysis::MagnetSummary& magnet, const QColor& normal) {
  label.setText(Text(analysis::MagnetVerdict(magnet)));
  Colour(label, magnet.AlwaysInRange() ? normal : QColor(Qt::red));
}

// A measurement's group: what it takes and its start button in a row, then
// the verdict on the magnet, the reason there are no figures, the figures
// and the plot.
void LayOutGroup(QGroupBox& group, const QString& parameter,
                 std::initializer_list<QWidget*> amount, QPushButton* start,
                 std::initializer_list<QLabel*> lines, QWidget* plot) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(parameter, &group));
  for (QWidget* part : amount) {
    row->addWidget(part);
  }
  row->addWidget(start);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(&group);
  layout->addLayout(row);
  for (QLabel* line : lines) {
    layout->addWidget(line);
  }
  // Only the plot has a stretch factor, so it takes the height the lines above it leave.
  layout->addWidget(plot, 1);
}

// The three lines of a measurement's result; the refusal red and hidden
// until there is one.
void NewResultLines(QWidget* group, QLabel*& verdict, QLabel*& refusal, QLabel*& figures,
                    const char* verdictName, const char* refusalName, const char* figuresName) {
  verdict = NewLabel(group, verdictName);
  refusal = NewLabel(group, refusalName);
  Colour(*refusal, Qt::red);
  refusal->hide();
  figures = NewLabel(group, figuresName);
  figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// Local time, unlike the UTC time in the report's provenance. The inner quotes keep the letters of
// the prefix and the extension from being read as date fields.
std::string SuggestedName() {
  return QDateTime::currentDateTime()
      .toString(QStringLiteral("'lab-'yyyyMMdd-HHmmss'.json'"))
      .toStdString();
}

}  // namespace

// The anchor is also the Qt parent and deletes this window along with itself; Qt::Window keeps it
// a top-level window all the same. The dialogs are held by reference and must outlive it.
LabWindow::LabWindow(platform::UserDialogs& dialogs, QWidget* anchor)
    : QWidget(anchor, Qt::Window), dialogs_(dialogs), anchor_(anchor) {
  setObjectName(QStringLiteral("Lab"));
  setWindowTitle(QStringLiteral("Lab"));
  CreateControls();
  resize(kDesignWidth, kDesignHeight);
}

// The controls are Qt children of the window or of its groups and are deleted with them.
LabWindow::~LabWindow() = default;

void LabWindow::CreateControls() {
  BtnStop = new QPushButton(QStringLiteral("Stop"), this);
  BtnStop->setObjectName(QStringLiteral("BtnStop"));
  BtnStop->setToolTip(QStringLiteral("Ends the run with the figures of the readouts so far."));
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, kProgressSteps);
  Progress->setValue(0);
  LblRun = NewLabel(this, "LblRun");
  // This text can change with every readout. Unwrapped and with its width ignored, it neither
  // alters the layout's height by breaking into more lines nor forces the window wider; what does
  // not fit is cut off.
  LblRun->setWordWrap(false);
  LblRun->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LblWaiting = NewLabel(this, "LblWaiting");
  Colour(*LblWaiting, QColor(176, 96, 0));
  LblWaiting->hide();
  LblStale = widgets::NewStaleMark(this);
  auto* run = new QHBoxLayout;
  run->addWidget(Progress, 1);
  run->addWidget(BtnStop);
  run->addWidget(LblStale);

  BtnSaveReport = new QPushButton(QStringLiteral("Save &report…"), this);
  BtnSaveReport->setObjectName(QStringLiteral("BtnSaveReport"));
  BtnSaveReport->setToolTip(
      QStringLiteral("Writes every figure and the error curve to a JSON file, and the plots to "
                     "a PNG picture of the same name beside it."));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(BtnSaveReport);

  // The groups create the measurement buttons and the inputs, so they must be made before the
  // connections and EnableControls below, which would otherwise meet null pointers.
  auto* groups = new QHBoxLayout;
  groups->addWidget(NoiseGroup(), 2);
  groups->addWidget(LinearityGroup(), 3);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(run);
  layout->addWidget(LblRun);
  layout->addWidget(LblWaiting);
  layout->addLayout(groups, 1);
  layout->addLayout(bottom);

  connect(BtnNoise, &QPushButton::clicked, this, [this] { NoiseClick(); });
  connect(BtnLinearity, &QPushButton::clicked, this, [this] { LinearityClick(); });
  connect(BtnStop, &QPushButton::clicked, this, [this] { StopClick(); });
  connect(BtnSaveReport, &QPushButton::clicked, this, [this] { SaveReportClick(); });
  LblRun->setText(
      QStringLiteral("Pick a measurement. It runs on the readouts the main window takes while "
                     "\"Continuously refreshed\" is ticked."));
  EnableControls();
}

QWidget* LabWindow::NoiseGroup() {
  auto* group = new QGroupBox(QStringLiteral("Noise at rest"), this);
  SeCount = new QSpinBox(group);
  SeCount->setObjectName(QStringLiteral("SeCount"));
  SeCount->setRange(kFewestReadouts, kMostReadouts);
  SeCount->setValue(analysis::NoiseMeasurement::kDefaultCount);
  SeCount->setToolTip(QStringLiteral("How many readouts the run takes, 20 a second."));
  BtnNoise = new QPushButton(QStringLiteral("Measure &noise"), group);
  BtnNoise->setObjectName(QStringLiteral("BtnNoise"));
  BtnNoise->setToolTip(QStringLiteral("The magnet must not move during the run."));
  NewResultLines(group, LblNoiseVerdict, LblNoiseRefusal, LblNoiseFigures, "LblNoiseVerdict",
                 "LblNoiseRefusal", "LblNoiseFigures");
  Histogram = new HistogramPlot(group);
  Histogram->setObjectName(QStringLiteral("Histogram"));
  LayOutGroup(*group, QStringLiteral("Readouts"), {SeCount}, BtnNoise,
              {LblNoiseVerdict, LblNoiseRefusal, LblNoiseFigures}, Histogram);
  return group;
}

QWidget* LabWindow::LinearityGroup() {
  auto* group = new QGroupBox(QStringLiteral("Linearity at constant speed"), this);
  SeTurns = new QDoubleSpinBox(group);
  SeTurns->setObjectName(QStringLiteral("SeTurns"));
  SeTurns->setDecimals(1);
  SeTurns->setRange(1.0, kMostTurns);
  SeTurns->setSingleStep(0.5);
  SeTurns->setValue(analysis::LinearityMeasurement::kDefaultTurns);
  // At 20 readouts a second, 0.6 turns a second leaves 20 / 0.6, about 33 readouts for each turn,
  // just above the 32 named here.
  SeTurns->setToolTip(QStringLiteral(
      "How far the magnet turns in each direction asked. Turn it steadily at no more than 0.6 "
      "turns a second, so that each turn has at least 32 readouts."));
  CbDirections = new QComboBox(group);
  CbDirections->setObjectName(QStringLiteral("CbDirections"));
  // The enum value travels as the item's data, so LinearityClick depends on neither the wording
  // nor the order of the items.
  CbDirections->addItem(QStringLiteral("one way"),
                        QVariant::fromValue(static_cast<int>(analysis::Directions::OneWay)));
  CbDirections->addItem(QStringLiteral("both ways"),
                        QVariant::fromValue(static_cast<int>(analysis::Directions::BothWays)));
  CbDirections->setToolTip(
      QStringLiteral("One way: the run ends once the magnet has turned the turns in either "
                     "direction. Both ways: once it has turned them one way and then the other, "
                     "which measures the hysteresis too."));
  BtnLinearity = new QPushButton(QStringLiteral("Measure &linearity"), group);
  BtnLinearity->setObjectName(QStringLiteral("BtnLinearity"));
  BtnLinearity->setToolTip(SeTurns->toolTip());
  NewResultLines(group, LblLinearityVerdict, LblLinearityRefusal, LblLinearityFigures,
                 "LblLinearityVerdict", "LblLinearityRefusal", "LblLinearityFigures");
  Curve = new ErrorCurvePlot(group);
  Curve->setObjectName(QStringLiteral("Curve"));
  LayOutGroup(*group, QStringLiteral("Turns"), {SeTurns, CbDirections}, BtnLinearity,
              {LblLinearityVerdict, LblLinearityRefusal, LblLinearityFigures}, Curve);
  return group;
}

void LabWindow::NoiseClick() {
  // The handler is public and can be called while its button is disabled. The check keeps a second
  // run from being set beside the first.
  if (Running()) {
    return;
  }
  noiseRun_.emplace(SeCount->value());
  Start();
}

void LabWindow::LinearityClick() {
  if (Running()) {
    return;
  }
  // The turns and directions are read once, here; their controls are disabled until the run ends.
  linearityRun_.emplace(SeTurns->value(),
                        static_cast<analysis::Directions>(CbDirections->currentData().toInt()));
  Start();
}

// The run must be set before this is called, since both ShowRun and EnableControls look at it.
void LabWindow::Start() {
  // The tallies of the run before go back to their defaults. Staleness belongs to the readout and
  // not to the run, so it is carried over; otherwise a run started while stale would not know it
  // until the next SetStale.
  flow_ = {.stale = flow_.stale};
  // The time noted is that of the start, in UTC. Box and chip follow in AddReadout, from a good
  // readout.
  provenance_ = analysis::ProvenanceOfRun(
      QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
  ShowRun();
  EnableControls();
}

void LabWindow::StopClick() {
  // Finish takes it that a run is set: without one it would dereference the empty linearityRun_.
  if (Running()) {
    Finish();
  }
}

void LabWindow::AddReadout(const analysis::TimedReadout& readout) {
  // Readouts outside a run are dropped, so a run counts only what arrives after its start.
  if (!Running()) {
    return;
  }
  ++flow_.taken;
  if (readout.ok) {
    // Only the count of failures in a row starts again here. Good, failed, failed, good, failed
    // ends with failed at 3 and failedInARow at 1.
    flow_.failedInARow = 0;
    flow_.lastReadoutAt = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    // Box and chip are taken together from a good readout while no chip address is noted, and then
    // kept for the rest of the run.
    if (!provenance_.chipAddress) {
      provenance_.boxSerial = readout.boxSerial;
      provenance_.chipAddress = readout.chipAddress;
    }
  } else {
    ++flow_.failed;
    ++flow_.failedInARow;
  }
  if (noiseRun_) {
    noiseRun_->Add(readout);
    // Cheap enough to follow readout by readout.
    ShowNoise(noiseRun_->Result());
  } else {
    linearityRun_->Add(readout);
  }
  // After Finish no run is set, so calling ShowRun as well would wipe the closing text and put the
  // bar back to 0.
  if ((noiseRun_ && noiseRun_->Complete()) || (linearityRun_ && linearityRun_->Complete())) {
    Finish();
  } else {
    ShowRun();
  }
}

// Needs a run to be set. The result, the closing text and the completeness are all taken from the
// run before it is reset; the reset in turn must come before EnableControls, which would otherwise
// still find a run and leave the start buttons disabled.
void LabWindow::Finish() {
  std::string text;
  bool refused = false;
  bool complete = false;
  if (noiseRun_) {
    noise_ = noiseRun_->Result();
    // Put into the kept result because the next Start overwrites provenance_, while the report may
    // be saved much later.
    noise_->provenance = provenance_;
    text = NoiseEndText(*noise_, noiseRun_->Count(), flow_);
    refused = noise_->Refused();
    complete = noiseRun_->Complete();
    noiseRun_.reset();
    ShowNoise(*noise_);
  } else {
    linearity_ = linearityRun_->Result();
    linearity_->provenance = provenance_;
    text = LinearityEndText(*linearity_, flow_);
    refused = linearity_->Refused();
    complete = linearity_->stoppedShort.empty();
    linearityRun_.reset();
    ShowLinearity(*linearity_);
  }
  // The bar stays where a run that stopped short got to, and is empty for
  // one that gave no figures.
  if (refused) {
    Progress->setValue(0);
  } else if (complete) {
    // Set here because the last readout does not pass through ShowRun: a bar last put at 990 would
    // stay there.
    Progress->setValue(kProgressSteps);
  }
  LblRun->setText(Text(text));
  LblWaiting->hide();
  EnableControls();
}

void LabWindow::ShowRun() {
  double progress = 0.0;
  std::string text;
  std::string waiting;
  if (noiseRun_) {
    progress = noiseRun_->Progress();
    text = NoiseRunText(*noiseRun_, flow_);
    // A noise run has no reason of its own to wait, so only the flow of readouts can give one; a
    // linearity run adds its own below.
    waiting = WaitingText(flow_, "");
  } else if (linearityRun_) {
    progress = linearityRun_->Progress();
    text = LinearityRunText(*linearityRun_, flow_);
    waiting = WaitingText(flow_, linearityRun_->Waiting());
  }
  // Rounded and not cut off: 0.2996 shows as 300, not 299.
  Progress->setValue(static_cast<int>(std::lround(progress * kProgressSteps)));
  LblRun->setText(Text(text));
  LblWaiting->setText(Text(waiting));
  LblWaiting->setVisible(!waiting.empty());
}

void LabWindow::ShowNoise(const analysis::NoiseResult& result) {
  ShowVerdict(*LblNoiseVerdict, result.magnet, palette().color(QPalette::WindowText));
  ShowRefusal(*LblNoiseRefusal, result.refusalReason);
  LblNoiseFigures->setText(Text(NoiseFiguresText(result)));
  Histogram->Show(result);
}

// Called only from Finish, whereas ShowNoise also follows each readout. The last curve and its
// figures therefore stay up while a new linearity run is under way.
void LabWindow::ShowLinearity(const analysis::LinearityResult& result) {
  ShowVerdict(*LblLinearityVerdict, result.magnet, palette().color(QPalette::WindowText));
  ShowRefusal(*LblLinearityRefusal, result.refusalReason);
  LblLinearityFigures->setText(Text(LinearityFiguresText(result)));
  Curve->Show(result);
}

void LabWindow::EnableControls() {
  const bool running = Running();
  // The casts give the braced list a single element type; the loop could not deduce one from
  // different control classes.
  for (QWidget* control :
       {static_cast<QWidget*>(SeCount), static_cast<QWidget*>(BtnNoise),
        static_cast<QWidget*>(SeTurns), static_cast<QWidget*>(CbDirections),
        static_cast<QWidget*>(BtnLinearity)}) {
    control->setEnabled(!running);
  }
  BtnStop->setEnabled(running);
  // A refused result counts too, since Finish keeps it like any other. Saving waits for the end of
  // a run.
  BtnSaveReport->setEnabled(!running && (noise_.has_value() || linearity_.has_value()));
}

// The flag is kept outside a run as well, for Start to carry over. A run is shown anew at once,
// because while stale there may be no readout to bring the waiting text up.
void LabWindow::SetStale(bool stale) {
  LblStale->setVisible(stale);
  flow_.stale = stale;
  if (Running()) {
    ShowRun();
  }
}

void LabWindow::SaveReportClick() {
  // The same condition as the button's, for callers that do not come through it. During a noise
  // run the histogram already shows the new readouts while noise_ still holds the last result, so
  // a report saved then would mix the two.
  if (Running() || (!noise_ && !linearity_)) {
    return;
  }
  // The dialog asks before an existing report is overwritten.
  const platform::FileDialogOptions options{"Lab reports|*.json", "json", true, "",
                                            SuggestedName()};
  const std::optional<std::string> name = dialogs_.AskSaveFileName(options);
  if (!name) {
    return;
  }
  const std::filesystem::path report = platform::PathFromText(*name);
  // The JSON and the picture are complete before the call, so nothing is written until both are
  // ready. SaveReportFiles tells of a failure itself, and the status line then keeps its text.
  if (SaveReportFiles(dialogs_, report, LabReportJson(noise_, linearity_),
                      PlotsPng(*Histogram, *Curve, kPicturePlotWidth, kPicturePlotHeight,
                               ReportCaption(noise_, linearity_)))) {
    LblRun->setText(QStringLiteral("Report saved to %1 and %2")
                        .arg(Text(platform::PathText(report.filename())),
                             Text(platform::PathText(PicturePathOf(report).filename()))));
  }
}

// QWidget's show and hide come through here. The window is placed before the base class shows it,
// so it does not appear elsewhere first, and only once, so later showings leave it where the user
// moved it.
void LabWindow::setVisible(bool visible) {
  if (visible && !placedOnce_) {
    placedOnce_ = true;
    widgets::PlaceOverAnchorOnScreen(*this, anchor_);
  }
  QWidget::setVisible(visible);
}

}  // namespace orvexa::lab
