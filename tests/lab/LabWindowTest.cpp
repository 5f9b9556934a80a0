// The Lab window fed readouts made up here, as the Chart window hands them
// on: how a run ends, what it waits for, the histogram's axis across the
// wrap, and where the report says it was measured.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <filesystem>
#include <string>

#include "RecordingDialogs.h"
#include "TestFolderName.h"
#include "lab/HistogramPlot.h"
#include "lab/LabWindow.h"

namespace orvexa::lab {
namespace {

constexpr double kPeriod = 0.05;  // seconds between readouts, as the poll cycle
constexpr int kCountsPerTurn = 4096;

std::string Text(const QLabel* label) {
  return label->text().toStdString();
}

class LabWindowTest : public ::testing::Test {
 protected:
  LabWindowTest() { lab_.SeCount->setValue(200); }

  // A readout of the magnet at `counts` (any number: wrapped as the chip
  // reads it), in range, from box OX-LAB-0007's chip at address 9.
  analysis::TimedReadout ReadoutAt(double counts) {
    const double seconds = next_++ * kPeriod;
    const auto reading = static_cast<std::uint16_t>(static_cast<long long>(std::floor(counts)) &
                                                    (kCountsPerTurn - 1));
    return {.seconds = seconds,
            .ok = true,
            .reg33 = reading,
            .reg35 = 8 << 12,
            .boxSerial = "OX-LAB-0007",
            .chipAddress = 9};
  }

  // Feeds `readouts` readouts of a magnet turning at `turnsPerSecond`
  // from `counts`; returns where it ended.
  double Feed(int readouts, double turnsPerSecond, double counts = 1000.0) {
    for (int i = 0; i < readouts; ++i) {
      lab_.AddReadout(ReadoutAt(counts));
      counts += turnsPerSecond * kPeriod * kCountsPerTurn;
    }
    return counts;
  }

  orvexa::testing::RecordingDialogs dialogs_;
  LabWindow lab_{dialogs_, nullptr};
  int next_ = 0;
};

// A run that gave no figures is never shown "done" with a full bar: noise
// of a turning magnet, linearity of a still one.
TEST_F(LabWindowTest, ARunWithoutFiguresIsNotShownDone) {
  lab_.BtnNoise->click();
  Feed(200, 0.25);
  ASSERT_FALSE(lab_.Running());
  EXPECT_EQ(Text(lab_.LblRun), "Noise at rest: no figures, 200 readouts, 0 failed");
  EXPECT_EQ(lab_.Progress->value(), 0);
  EXPECT_TRUE(lab_.LblNoiseRefusal->isVisibleTo(&lab_));
  EXPECT_NE(Text(lab_.LblNoiseRefusal).find("The magnet moved 2.38 turns"), std::string::npos)
      << Text(lab_.LblNoiseRefusal);
  EXPECT_EQ(lab_.Histogram->Bars()->dataCount(), 0);

  lab_.BtnLinearity->click();
  Feed(100, 0.0);
  lab_.BtnStop->click();
  EXPECT_EQ(Text(lab_.LblRun), "Linearity: no figures, 0.00 of 2.0 turns, 100 readouts, 0 failed");
  EXPECT_EQ(lab_.Progress->value(), 0);
}

// Asked for turns both ways, a run stopped after one way ends short of
// them with the figures of that way, and says so.
TEST_F(LabWindowTest, ALinearityRunStoppedShortSaysHowFarItGot) {
  lab_.SeTurns->setValue(1.5);
  lab_.CbDirections->setCurrentIndex(1);
  lab_.BtnLinearity->click();
  Feed(200, 0.25);  // 2.5 turns
  EXPECT_TRUE(lab_.Running()) << "the turns back are still to come";
  EXPECT_EQ(lab_.Progress->value(), 500);
  lab_.BtnStop->click();

  ASSERT_TRUE(lab_.Linearity().has_value());
  EXPECT_FALSE(lab_.Linearity()->Refused()) << lab_.Linearity()->refusalReason;
  EXPECT_EQ(Text(lab_.LblRun),
            "Linearity: stopped short at 2.49 rising, 0.00 falling of 1.5 turns each way, figures "
            "of those, 200 readouts, 0 failed");
  EXPECT_EQ(lab_.Progress->value(), 500);
  EXPECT_NE(Text(lab_.LblLinearityFigures)
                .find("The run stopped at 2.49 rising and 0.00 falling of the 1.5 turns asked "
                      "each way."),
            std::string::npos)
      << Text(lab_.LblLinearityFigures);
}

// A run that does not get on says what it waits for, and stops saying it
// once it gets on.
TEST_F(LabWindowTest, ARunSaysWhatItWaitsFor) {
  const auto waiting = [this] {
    return lab_.LblWaiting->isVisibleTo(&lab_) ? Text(lab_.LblWaiting) : std::string();
  };
  lab_.BtnNoise->click();
  EXPECT_EQ(waiting(),
            "Waiting for readouts: the Lab measures those the main window takes while "
            "\"Continuously refreshed\" is ticked and the chip is powered.");
  Feed(10, 0.0);
  EXPECT_EQ(waiting(), "");
  lab_.SetStale(true);
  EXPECT_EQ(waiting().rfind("Waiting for readouts (none since ", 0), 0u) << waiting();
  lab_.SetStale(false);
  for (int i = 0; i < 3; ++i) {
    lab_.AddReadout({.seconds = next_++ * kPeriod, .ok = false});
  }
  EXPECT_EQ(waiting(),
            "Waiting for a readout that succeeds: the last 3 failed. Is the chip on the bus and "
            "powered?");
  Feed(1, 0.0);
  EXPECT_EQ(waiting(), "");
  lab_.BtnStop->click();
  EXPECT_FALSE(lab_.LblWaiting->isVisibleTo(&lab_));

  lab_.BtnLinearity->click();
  Feed(60, 0.0);
  EXPECT_EQ(waiting(), "Waiting for the magnet to turn: it moved 0.00° in 3.0 s.");
  EXPECT_EQ(Text(lab_.LblRun), "Linearity: 0.00 of 2.0 turns, 60 readouts, 0 failed");
  Feed(20, 0.25);
  EXPECT_EQ(waiting(), "");
}

// 4095 and 0 are neighbours: the bars lie side by side and the axis is
// labelled as the chip reads, never past 4095.
TEST(HistogramPlot, IsLabelledAsTheChipReadsAcrossTheWrap) {
  analysis::NoiseResult result;
  result.histogram = {{4093, 1}, {4094, 5}, {4095, 9}, {0, 8}, {1, 4}, {2, 1}};
  HistogramPlot plot;
  plot.resize(640, 420);
  plot.Show(result);
  plot.replot();

  const QVector<QString> labels = plot.xAxis->tickVectorLabels();
  ASSERT_FALSE(labels.isEmpty());
  for (const QString& label : labels) {
    EXPECT_LT(label.toInt(), 4096) << label.toStdString();
    EXPECT_GE(label.toInt(), 0) << label.toStdString();
  }
  EXPECT_TRUE(labels.contains(QStringLiteral("4094")));
  EXPECT_TRUE(labels.contains(QStringLiteral("0")));
  EXPECT_EQ(plot.Bars()->data()->at(3)->key, plot.Bars()->data()->at(2)->key + 1)
      << "0 lies beside 4095";
}

// The report's JSON and its picture's caption name when and where each
// measurement was made, and by which version of the program.
TEST_F(LabWindowTest, TheReportSaysWhereItWasMeasured) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / orvexa::testing::TestFolderName();
  std::filesystem::create_directories(folder);
  lab_.BtnNoise->click();
  lab_.AddReadout({.seconds = next_++ * kPeriod, .ok = false});
  Feed(200, 0.0);
  dialogs_.fileAnswers.push_back((folder / "bench.json").string());
  lab_.BtnSaveReport->click();

  QFile file(QString::fromStdString((folder / "bench.json").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject noise = QJsonDocument::fromJson(file.readAll()).object()["noise"].toObject();
  file.close();  // an open file cannot be removed on Windows
  EXPECT_EQ(noise["box"].toString(), "OX-LAB-0007");
  EXPECT_EQ(noise["address"].toInt(), 9);
  EXPECT_TRUE(noise["time"].toString().endsWith('Z')) << noise["time"].toString().toStdString();
  EXPECT_FALSE(noise["program_version"].toString().isEmpty());

  const QImage picture(QString::fromStdString((folder / "bench.png").string()));
  const QString caption = picture.text(QStringLiteral("Description"));
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Noise at rest: ") + noise["time"].toString() +
                                 QStringLiteral(", box OX-LAB-0007, chip address 9, program "
                                                "version ") +
                                 noise["program_version"].toString()))
      << caption.toStdString();
  EXPECT_GT(picture.height(), 420) << "the caption lies under the plots";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvexa::lab
