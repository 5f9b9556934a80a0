// The Lab window from the Chart window, fed by the poll cycle of the main
// window on the virtual box and the virtual clock: its runs and figures, a
// refusal, failed readouts, and the report files.
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include "MainWindowFixture.h"
#include "chart/ChartWindow.h"
#include "lab/ErrorCurvePlot.h"
#include "lab/HistogramPlot.h"
#include "lab/LabFigures.h"
#include "lab/LabWindow.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

double PhaseDifference(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

class LabTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    chip_ = &AddBox().Chips().front().operator*();
    Start();
    TickFor(1100);  // connected, the chip found and its configuration shown
    form_->cbChart->click();
    form_->Chart->BtnLab->click();
    lab_ = form_->Chart->Lab;
  }

  int OutputReads() const {
    const auto& log = driver_.Boxes().front()->CommandLog();
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [](const sim::WireCommand& c) { return c.request[0] == 'V'; }));
  }

  // Poll ticks until the run ends, or for at most a minute.
  void TickUntilDone() {
    for (int tick = 0; tick < 1200 && lab_->Running(); ++tick) {
      Tick();
    }
    ASSERT_FALSE(lab_->Running());
  }

  void Turn(double turnsPerSecond) {
    chip_->SetMagnet({.angleDegrees = 17.0, .speedHz = turnsPerSecond});
  }

  std::string Text(const QLabel* label) const { return label->text().toStdString(); }

  sim::VirtualChip* chip_ = nullptr;
  lab::LabWindow* lab_ = nullptr;
};

TEST_F(LabTest, LabOpensFromTheChartAndItsRunsSendNothingOfTheirOwn) {
  EXPECT_TRUE(lab_->isVisible());
  EXPECT_FALSE(lab_->BtnSaveReport->isEnabled());
  const int readsBefore = OutputReads();
  lab_->SeCount->setValue(40);
  lab_->BtnNoise->click();
  EXPECT_TRUE(lab_->Running());
  EXPECT_FALSE(lab_->BtnLinearity->isEnabled());
  TickFor(1000);
  EXPECT_EQ(lab_->Progress->value(), 500);
  TickUntilDone();
  // The run took the poll cycle's readouts, and the poll cycle read no more
  // often than it does without it.
  EXPECT_EQ(OutputReads() - readsBefore, 40);
  EXPECT_EQ(lab_->Noise()->samples, 40);
  EXPECT_EQ(lab_->Progress->value(), 1000);
  EXPECT_TRUE(lab_->BtnSaveReport->isEnabled());
  // Hidden with the chart or not, the Lab window is fed as long as the run goes.
  form_->cbChart->click();
  lab_->BtnNoise->click();
  TickUntilDone();
  EXPECT_EQ(lab_->Noise()->samples, 40);
}

// With "Continuously refreshed" unticked the main window takes no readout:
// a run says what it waits for instead of sitting at 0 % without a word,
// and goes on once the box is ticked again.
TEST_F(LabTest, ARunWithoutReadoutsSaysWhatItWaitsFor) {
  form_->CbBeriSkoz->click();
  TickFor(1000);
  lab_->SeCount->setValue(40);
  lab_->BtnNoise->click();
  TickFor(3000);
  EXPECT_EQ(lab_->Progress->value(), 0);
  EXPECT_TRUE(lab_->LblWaiting->isVisibleTo(lab_));
  EXPECT_NE(Text(lab_->LblWaiting).find("\"Continuously refreshed\" is ticked"), std::string::npos)
      << Text(lab_->LblWaiting);

  form_->CbBeriSkoz->click();
  TickUntilDone();
  EXPECT_FALSE(lab_->LblWaiting->isVisibleTo(lab_));
  EXPECT_EQ(lab_->Noise()->samples, 40);
}

class LabNoise : public LabTest, public ::testing::WithParamInterface<double> {};

TEST_P(LabNoise, ShowsTheInjectedNoise) {
  const double deviation = GetParam();
  chip_->SetAngleError({.noiseCounts = deviation});
  chip_->SetMagnet({.angleDegrees = 123.4, .agcGain = 6});
  lab_->BtnNoise->click();
  TickUntilDone();

  const analysis::NoiseResult& result = *lab_->Noise();
  EXPECT_EQ(result.samples, 200);
  EXPECT_NEAR(result.stdCounts, deviation, 0.1 * deviation);
  EXPECT_EQ(Text(lab_->LblNoiseFigures), lab::NoiseFiguresText(result));
  EXPECT_EQ(Text(lab_->LblNoiseVerdict), "Magnet in range, AGC 37.5%");
  EXPECT_FALSE(lab_->LblNoiseRefusal->isVisibleTo(lab_));
  // Every readout is a bar's share.
  const QCPBarsDataContainer& bars = *lab_->Histogram->Bars()->data();
  const double total =
      std::accumulate(bars.constBegin(), bars.constEnd(), 0.0,
                      [](double sum, const QCPBarsData& bar) { return sum + bar.value; });
  EXPECT_EQ(total, 200.0);
  EXPECT_EQ(bars.size(), static_cast<int>(result.histogram.size()));
}

INSTANTIATE_TEST_SUITE_P(Lab, LabNoise, ::testing::Values(0.5, 4.0), [](const auto& test) {
  return "Counts" + std::to_string(static_cast<int>(test.param * 10));
});

TEST_F(LabTest, ALinearityRunShowsTheInjectedHarmonicsAndTheErrorCurve) {
  sim::AngleError error;
  error.harmonics[0] = {1.0, 30.0};
  error.harmonics[2] = {0.3, 250.0};
  chip_->SetAngleError(error);
  Turn(0.15);
  lab_->BtnLinearity->click();
  TickFor(5000);
  EXPECT_GT(lab_->Progress->value(), 200);
  EXPECT_LT(lab_->Progress->value(), 500);
  EXPECT_NE(Text(lab_->LblRun).find("of 2.0 turns"), std::string::npos) << Text(lab_->LblRun);
  TickUntilDone();

  const analysis::LinearityResult& result = *lab_->Linearity();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  for (const int order : {1, 3}) {
    const sim::AngleHarmonic& injected = error.harmonics[static_cast<std::size_t>(order - 1)];
    const analysis::Harmonic& found = result.harmonics[static_cast<std::size_t>(order - 1)];
    EXPECT_NEAR(found.amplitudeDegrees, injected.amplitudeDegrees,
                0.05 * injected.amplitudeDegrees);
    EXPECT_LE(PhaseDifference(found.phaseDegrees, injected.phaseDegrees), 2.0);
  }
  EXPECT_LT(result.harmonics[1].amplitudeDegrees, 0.01);
  EXPECT_EQ(Text(lab_->LblLinearityFigures), lab::LinearityFiguresText(result));
  // All eight orders, the first as it was found.
  EXPECT_NE(Text(lab_->LblLinearityFigures).find("\nH1 0.999° at 29.9°"), std::string::npos)
      << Text(lab_->LblLinearityFigures);
  EXPECT_NE(Text(lab_->LblLinearityFigures).find("H8 "), std::string::npos);
  EXPECT_FALSE(lab_->LblLinearityRefusal->isVisibleTo(lab_));
  // Every readout measured is a dot of the curve, the harmonics a line.
  EXPECT_EQ(lab_->Curve->Rising()->dataCount(), static_cast<int>(result.errorCurve.size()));
  EXPECT_EQ(lab_->Curve->Falling()->dataCount(), 0);
  EXPECT_GT(lab_->Curve->Fit()->dataCount(), 360);
}

TEST_F(LabTest, AnExactChipShowsLessThanACountOfError) {
  Turn(-0.3);
  lab_->BtnLinearity->click();
  TickUntilDone();
  const analysis::LinearityResult& result = *lab_->Linearity();
  ASSERT_FALSE(result.Refused()) << result.refusalReason;
  EXPECT_LT(result.peakToPeakDegrees, 360.0 / 4096);
  EXPECT_EQ(lab_->Curve->Falling()->dataCount(), static_cast<int>(result.errorCurve.size()));
}

struct RefusalCase {
  const char* name;
  double speed;
  sim::MagnetDistance distance;
  const char* reasonStart;
};

class LabRefusal : public LabTest, public ::testing::WithParamInterface<RefusalCase> {};

// Ended by Stop after 10 s, or by itself, the run gives the reason there are no figures.
TEST_P(LabRefusal, ShowsItsReason) {
  chip_->SetMagnet({.speedHz = GetParam().speed, .distance = GetParam().distance});
  lab_->BtnLinearity->click();
  TickFor(10'000);
  lab_->BtnStop->click();

  const analysis::LinearityResult& result = *lab_->Linearity();
  ASSERT_TRUE(result.Refused());
  EXPECT_TRUE(lab_->LblLinearityRefusal->isVisibleTo(lab_));
  EXPECT_EQ(Text(lab_->LblLinearityRefusal), "No figures: " + result.refusalReason);
  EXPECT_EQ(result.refusalReason.rfind(GetParam().reasonStart, 0), 0u) << result.refusalReason;
  EXPECT_EQ(Text(lab_->LblLinearityVerdict), analysis::MagnetVerdict(result.magnet));
  EXPECT_EQ(lab_->Curve->Fit()->dataCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lab, LabRefusal,
                         ::testing::Values(RefusalCase{"AtRest", 0.0, sim::MagnetDistance::InRange,
                                                       "The magnet turned 0.00 turns"},
                                           RefusalCase{"TooFar", 0.15, sim::MagnetDistance::TooFar,
                                                       "The magnet was not in range"},
                                           RefusalCase{"TooFast", 1.0, sim::MagnetDistance::InRange,
                                                       "Only 19.6 readouts a turn"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LabTest, FailedReadoutsAreCountedAsFailedAndTheirStaleRegistersLeftOut) {
  chip_->SetAngleError({.noiseCounts = 2.0});
  lab_->BtnNoise->click();
  TickFor(1000);
  sim::VirtualBox& box = *driver_.Boxes().front();
  box.Faults().replyFault = sim::ReplyFault::Drop;
  box.Faults().replyFaultCommand = 'V';
  // What the last good readout left in the registers moves far off: were
  // it taken as a readout, the noise would be huge.
  chip_->SetMagnet({.angleDegrees = 200.0});
  for (int failed = 0; failed < 5; ++failed) {
    Tick();
  }
  EXPECT_TRUE(lab_->LblStale->isVisibleTo(lab_));
  box.Faults() = {};
  chip_->SetMagnet({});
  TickUntilDone();
  EXPECT_FALSE(lab_->LblStale->isVisibleTo(lab_));

  const analysis::NoiseResult& result = *lab_->Noise();
  EXPECT_EQ(result.failed, 5);
  EXPECT_EQ(result.samples, 195);
  EXPECT_NEAR(result.stdCounts, 2.0, 0.3);
  EXPECT_NE(Text(lab_->LblRun).find("200 readouts, 5 failed"), std::string::npos)
      << Text(lab_->LblRun);
}

TEST_F(LabTest, TheReportHoldsEveryFigureAndThePlots) {
  chip_->SetAngleError({.harmonics = {{{2.0, 90.0}}}, .noiseCounts = 1.0});
  chip_->SetMagnet({.angleDegrees = 45.0});
  lab_->BtnNoise->click();
  TickUntilDone();
  Turn(0.2);
  lab_->BtnLinearity->click();
  TickUntilDone();

  const std::filesystem::path report = folder_ / "mounting.json";
  dialogs_.fileAnswers.push_back(report.string());
  lab_->BtnSaveReport->click();
  EXPECT_TRUE(dialogs_.lastFileOptions.confirmOverwrite);
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.Texts().front();
  QFile file(QString::fromStdString(report.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
  const QJsonObject noise = json["noise"].toObject();
  EXPECT_EQ(noise["samples"].toInt(), 200);
  // Where it was measured: the box the main window has open, its chip.
  EXPECT_EQ(noise["box"].toString().toStdString(), driver_.Boxes().front()->SerialNumber());
  EXPECT_EQ(noise["address"].toInt(), chip_->Address());
  EXPECT_NEAR(noise["std_counts"].toDouble(), lab_->Noise()->stdCounts, 1e-5);
  EXPECT_EQ(noise["histogram"].toArray().size(),
            static_cast<qsizetype>(lab_->Noise()->histogram.size()));
  const QJsonObject linearity = json["linearity"].toObject();
  EXPECT_NEAR(linearity["peak_to_peak_deg"].toDouble(), 4.0, 0.2);
  const QJsonObject first = linearity["harmonics"].toArray()[0].toObject();
  EXPECT_EQ(first["order"].toInt(), 1);
  EXPECT_NEAR(first["amplitude_deg"].toDouble(), 2.0, 0.1);
  EXPECT_NEAR(first["phase_deg"].toDouble(), 90.0, 2.0);
  EXPECT_EQ(linearity["error_curve"].toArray().size(),
            static_cast<qsizetype>(lab_->Linearity()->errorCurve.size()));

  const QImage picture(QString::fromStdString((folder_ / "mounting.png").string()));
  EXPECT_EQ(picture.width(), 1280);
  EXPECT_GT(picture.height(), 420) << "the caption under the plots";
  EXPECT_NE(Text(lab_->LblRun).find("mounting.png"), std::string::npos);
}

}  // namespace
}  // namespace orvexa::mainwindow
