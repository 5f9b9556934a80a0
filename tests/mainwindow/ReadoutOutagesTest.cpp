// A recording over outages: while no readout is made its bar says why and
// the file notes it; the readout resumes on its own when the box is back
// (outside a recording it stays off); another box taken is named and marked;
// closing the program ends the recording.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <fstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "chart/ChartWindow.h"
#include "chart/RecordingBar.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Interrupts or ends a running recording on virtual boxes and compares what three places tell of
// it: the recording bar's line, the chart's samples and marks, and the rows of the CSV file. Each
// test ticks the window for 1100 ms before it records, so that the readout is already running. The
// file is read back only once the recording has ended, by BtnStop and WaitUntilWritten() or by
// closing the window.
class ReadoutOutagesTest : public MainWindowFixture {
 protected:
  chart::RecordingBar& Bar() const { return *form_->Chart->Recording; }
  // The file name is queued first, because the click on Record asks for it at once. A failed
  // ASSERT leaves only this helper, so the calling test would still run on.
  void RecordTo(const std::filesystem::path& path) {
    dialogs_.fileAnswers.push_back(path.string());
    Bar().BtnRecord->click();
    ASSERT_TRUE(Bar().Recording());
  }
  // The bar's line on the readouts, empty while it is hidden.
  std::string ReadoutsLine() const {
    return Bar().LblReadouts->isHidden() ? std::string() : Bar().LblReadouts->text().toStdString();
  }
  std::size_t ChartReadouts() const { return form_->Chart->History().Samples().size(); }
  // The status texts of the file's rows: a note's text, a readout's magnet
  // status.
  static std::vector<std::string> Statuses(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> statuses;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::size_t start = 0;
      // Five commas are skipped, which leaves start on the sixth field: in "a,b,c,d,e,f,g" it ends
      // at 10, and the status is "f". Quotes are not understood, so a status text must hold no
      // comma, and a row needs at least five of them.
      for (int comma = 0; comma < 5; ++comma) {
        start = line.find(',', start) + 1;
      }
      statuses.push_back(line.substr(start, line.find(',', start) - start));
    }
    return statuses;
  }
  static bool Holds(const std::vector<std::string>& statuses, const std::string& text) {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }
};

TEST_F(ReadoutOutagesTest, WhileNoReadoutIsMadeTheRecordingSaysWhyUntilTheNextOne) {
  AddBox();
  Start();
  TickFor(1100);
  const auto path = folder_ / "run.csv";
  RecordTo(path);
  TickFor(500);
  struct Case {
    const char* why;
    QAbstractButton* stop;
    QAbstractButton* start;
  };
  // The check box is its own way back, since a click toggles it, while the supply has a button for
  // each direction. Both cases share one recording, so the first must bring the readout back for
  // the second.
  const Case cases[] = {
      {"Continuously refreshed is off", form_->CbBeriSkoz, form_->CbBeriSkoz},
      {"the chip is not powered", form_->BtnOFF, form_->BtnON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.stop->click();
    const std::size_t readouts = ChartReadouts();
    TickFor(1000);
    EXPECT_EQ(ChartReadouts(), readouts);
    const std::string line = ReadoutsLine();
    EXPECT_EQ(line.rfind("No readouts since ", 0), 0u) << line;
    // The time stands between the two checked parts and is left open. For "the chip is not
    // powered", 23 characters long, the last 25 must be ": " and the reason.
    EXPECT_EQ(line.substr(line.size() - std::string(c.why).size() - 2), ": " + std::string(c.why));
    c.start->click();
    TickFor(1100);
    EXPECT_GT(ChartReadouts(), readouts);
    // A readout the user brings back clears the line, unlike one the recording resumes by itself,
    // which leaves "Readouts resumed at" there.
    EXPECT_EQ(ReadoutsLine(), "");
  }
  Bar().BtnStop->click();
  Bar().WaitUntilWritten();
  const auto statuses = Statuses(path);
  // The note is written once per outage, not once per tick without a readout.
  EXPECT_EQ(
      std::count(statuses.begin(), statuses.end(), "No readouts: Continuously refreshed is off"),
      1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "No readouts: the chip is not powered"),
            1);
}

TEST_F(ReadoutOutagesTest, ARecordingResumesTheReadoutWhenTheBoxIsBackOtherwiseItStaysOff) {
  sim::VirtualBox& box = AddBox();
  Start();
  TickFor(1100);
  const auto path = folder_ / "run.csv";
  RecordTo(path);
  TickFor(500);

  box.Unplug();
  TickFor(3000);
  // Unplugging clears the check box during a recording too, so resuming has to tick it again.
  EXPECT_FALSE(form_->CbBeriSkoz->isChecked());
  const std::string outage = ReadoutsLine();
  EXPECT_EQ(outage.rfind("No readouts since ", 0), 0u) << outage;
  EXPECT_NE(outage.find(": the box is unplugged"), std::string::npos) << outage;
  const std::size_t readouts = ChartReadouts();

  // Back without supply, as a replugged box is: the supply was on before.
  box.Plug();
  TickFor(2000);
  EXPECT_TRUE(box.SupplyOn());
  EXPECT_TRUE(form_->CbBeriSkoz->isChecked());
  // At 50 ms a tick, 2000 ms hold 40 ticks; asking for more than 20 leaves room for reopening the
  // box and switching the supply on.
  EXPECT_GT(ChartReadouts(), readouts + 20);
  EXPECT_TRUE(form_->Chart->History().Samples().back().valid);
  const std::string resumed = ReadoutsLine();
  EXPECT_EQ(resumed.rfind("Readouts resumed at ", 0), 0u) << resumed;
  EXPECT_NE(resumed.find(": the box is back; the supply was switched on and Continuously "
                         "refreshed ticked again"),
            std::string::npos)
      << resumed;
  Bar().BtnStop->click();
  Bar().WaitUntilWritten();
  const auto statuses = Statuses(path);
  EXPECT_TRUE(Holds(statuses, "No readouts: the box is unplugged"));
  EXPECT_TRUE(Holds(statuses,
                    "Readouts resumed: the box is back; the supply was switched on "
                    "and Continuously refreshed ticked again"));

  // Outside a recording the unplugging unticks "Continuously refreshed" for
  // good, and the supply stays as the box comes back.
  box.Unplug();
  TickFor(1000);
  box.Plug();
  TickFor(2000);
  EXPECT_FALSE(form_->CbBeriSkoz->isChecked());
  EXPECT_FALSE(box.SupplyOn());
}

TEST_F(ReadoutOutagesTest, AnotherBoxTakenIsNamedAndMarkedInTheChartAndTheRecording) {
  sim::VirtualBox& first = AddBox("ORX001");
  sim::VirtualBox& second = AddBox("ORX002");
  Start();
  TickFor(1100);
  const auto path = folder_ / "run.csv";
  RecordTo(path);
  TickFor(500);
  EXPECT_EQ(form_->StatusNote(), "");

  first.Unplug();
  // Two ticks are enough to lose the first box and open the other. The rest of the test is about
  // ORX002, hence the ASSERT.
  Tick();
  Tick();
  ASSERT_EQ(state_.LastOpenedSerial, "ORX002");
  EXPECT_EQ(form_->StatusNote(), "Box ORX002 taken in place of ORX001");
  const auto& marks = form_->Chart->History().Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks.front().label, "Box ORX002 in place of ORX001");
  // Another box's supply is not switched on unasked.
  TickFor(2000);
  EXPECT_FALSE(second.SupplyOn());
  EXPECT_FALSE(form_->CbBeriSkoz->isChecked());
  // The reason is now the missing supply, since a box is connected again.
  EXPECT_NE(ReadoutsLine().find(": the chip is not powered"), std::string::npos) << ReadoutsLine();

  form_->BtnON->click();
  form_->CbBeriSkoz->click();
  TickFor(500);
  EXPECT_TRUE(form_->Chart->History().Samples().back().valid);
  Bar().BtnStop->click();
  Bar().WaitUntilWritten();
  EXPECT_TRUE(Holds(Statuses(path), "Box ORX002 in place of ORX001"));
}

TEST_F(ReadoutOutagesTest, ClosingTheProgramEndsTheRecordingWithItsFileWhole) {
  AddBox();
  Start();
  TickFor(1100);
  const auto path = folder_ / "run.csv";
  RecordTo(path);
  TickFor(1000);
  // 1000 ms of ticks 50 ms apart. Statuses() returns notes as well, so a stray note in the file
  // would fail the count too.
  const std::size_t readouts = 20;
  form_->close();
  EXPECT_FALSE(Bar().Recording());
  // There is no WaitUntilWritten() before this: close() must return with the file complete.
  EXPECT_EQ(Statuses(path).size(), readouts);
  EXPECT_EQ(Bar().LblRecording->text().toStdString().rfind("Recorded to run.csv: 20 rows", 0), 0u)
      << Bar().LblRecording->text().toStdString();
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace orvexa::mainwindow
