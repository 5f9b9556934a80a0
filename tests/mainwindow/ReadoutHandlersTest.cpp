// The live readout: the output registers as the box answers them, shown in
// the readout labels, the compact readout and the panel's needles, and the
// screen-saver wake when the position moves.
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <clocale>
#include <locale>

#include "MainWindowFixture.h"
#include "widgets/SpeedButton.h"
#include "widgets/StaleLook.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

using Outputs = std::array<std::uint16_t, 4>;  // registers 32 to 35

// The two text colours the readout uses for current data: red where a flag or magnet fault
// applies, blue otherwise. Stale data has a third colour, which comes from
// widgets::StaleTextColour.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Reads the colour from the label's palette, so the checks see it without the widget being shown
// or painted.
QColor FontColour(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  // The counter watches from construction until it is destroyed, when Qt drops the filter. Create
  // it only after pending paints are flushed, or they are counted too.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // False passes the event on, so the widget still paints itself and counting does not alter
    // what is tested.
    return false;
  }
};

// Drives the readout through RefreshReadout rather than through poll ticks. Since no tick scans
// the bus, no configuration reload replaces the values that SetResolution writes into state_.
class ReadoutHandlersTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    // The box must exist before Start, whose connection attempt at start-up looks for it.
    box_ = &AddBox();
    Start();
  }

  // The box answers the next read of the outputs with these registers.
  void AnswerNextOutputRead(const Outputs& outputs) {
    sim::BoxFaults& faults = box_->Faults();
    faults.replyFault = sim::ReplyFault::Replace;
    // Only replies to 'V' are replaced, and only one of them, so other traffic and later reads get
    // the virtual chip's own answers.
    faults.replyFaultCommand = 'V';
    faults.replyFaultCount = 1;
    // The words are appended below, so a reply left from an earlier call would otherwise stay in
    // front of them.
    faults.replacementReply.clear();
    for (const std::uint16_t word : outputs) {
      // Each register goes out high byte first: 1024 is 0x0400 and becomes 0x04, 0x00. Four
      // registers make an eight-byte reply.
      faults.replacementReply.push_back(static_cast<std::uint8_t>(word >> 8));
      faults.replacementReply.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
  }

  // The derived values a shown configuration leaves; 0 bits: none shown yet.
  void SetResolution(int bits, double tachoFullScale) {
    state_.ResolutionBits = bits;
    // 12 bits give 4096 counts and 8 bits give 256. Zero bits need their own branch, because 1 <<
    // 0 would give 1 count instead of none.
    state_.ResolutionCounts = bits == 0 ? 0 : 1 << bits;
    state_.TachoFullScale = tachoFullScale;
  }

  // Arms the reply and consumes it in the same call. The read is synchronous, so labels, needles
  // and state_ can be checked as soon as this returns.
  void ReadOnce(const Outputs& outputs) {
    AnswerNextOutputRead(outputs);
    form_->RefreshReadout();
  }

  sim::VirtualBox* box_ = nullptr;
};

// One set of output registers with the configuration values it is decoded under, and the texts and
// colours expected from it.
struct ReadoutCase {
  const char* name;
  // Register 32 holds the relative position, 33 the absolute one, 34 the magnet flags, and 35 the
  // gain in its top four bits with the speed in its low ten.
  Outputs outputs;
  int resolutionBits;
  double tachoFullScale;
  bool degrees;
  const char* relative;  // LblPosRel
  const char* counts;    // LabelPOSInc
  const char* angle;     // LabelPOSdeg
  const char* absolute;
  const char* magnet;
  const char* speed;
  const char* agc;
  bool relativeRed, absoluteRed, magnetRed, tachoRed;
};

constexpr std::uint16_t kTooClose = 1u << 13;
constexpr std::uint16_t kTooFar = 1u << 14;
// Top bit of registers 32 and 33. It turns the position red but is left out of the number: 0x8000
// | 4095 still shows 4095.
constexpr std::uint16_t kFlag = 0x8000;
// The matching flag for the speed, just above its ten-bit value in register 35.
constexpr std::uint16_t kTachoFlag = 1u << 10;
// Places a gain of 0 to 15 in the top four bits of register 35. It is shown in sixteenths, so 12
// gives 75.0% and 1 gives 6.3%.
constexpr std::uint16_t Gain(int gain) {
  return static_cast<std::uint16_t>(gain << 12);
}

// Positions arrive in 4096ths of a turn whatever the resolution: 1024 is 90.00° throughout, but
// 1024 counts at 12 bits and 64 at 8 bits. Speed is the low ten bits / 1024 * full scale, so 256
// at 1024.0 gives 256.00 Hz, and 60 times that in RPM. The too-far flag adds one step to the gain:
// 15 becomes 16/16, or 100.0%, and 8 becomes 9/16, or 56.3%.
const ReadoutCase kReadouts[] = {
    {"BeforeAnyConfiguration",
     {1024, 77, 0, Gain(12) | 256},
     0,
     0.0,
     false,
     "0 /0",
     "0 /0",
     "90.00°",
     "77",
     "Magnet in range",
     "0.00 Hz \r\n0.0 RPM",
     "75.0%",
     false,
     false,
     false,
     false},
    {"CountsOf4096",
     {1024, 1024, 0, Gain(12) | 256},
     12,
     1024.0,
     false,
     "1024 /4096",
     "1024 /4096",
     "90.00°",
     "1024",
     "Magnet in range",
     "256.00 Hz \r\n15360.0 RPM",
     "75.0%",
     false,
     false,
     false,
     false},
    {"CountsOf256",
     {1024, 1024, 0, Gain(1)},
     8,
     1024.0,
     false,
     "64 /256",
     "64 /256",
     "90.00°",
     "1024",
     "Magnet in range",
     "0.00 Hz \r\n0.0 RPM",
     "6.3%",
     false,
     false,
     false,
     false},
    {"FlaggedFullTurnAndFullSpeed",
     {kFlag | 4095, kFlag | 4095, 0, kTachoFlag | Gain(0) | 1023},
     12,
     2048.0,
     false,
     "4095 /4096",
     "4095 /4096",
     "359.91°",
     "4095",
     "Magnet in range",
     "2046.00 Hz \r\n122760.0 RPM",
     "0.0%",
     true,
     true,
     false,
     true},
    {"DegreesRoundHalvesAway",
     {64, 64, 0, 0},
     12,
     2048.0,
     true,
     "5.63°",
     "64 /4096",
     "5.63°",
     "64",
     "Magnet in range",
     "0.00 Hz \r\n0.0 RPM",
     "0.0%",
     false,
     false,
     false,
     false},
    {"FlaggedInDegrees",
     {kFlag | 4095, 0, 0, 0},
     8,
     16.0,
     true,
     "359.91°",
     "255 /256",
     "359.91°",
     "0",
     "Magnet in range",
     "0.00 Hz \r\n0.0 RPM",
     "0.0%",
     true,
     false,
     false,
     false},
    {"MagnetTooClose",
     {0, 0, kTooClose, 0},
     12,
     16.0,
     false,
     "0 /4096",
     "0 /4096",
     "0.00°",
     "0",
     "Magnet too close",
     "0.00 Hz \r\n0.0 RPM",
     "0.0%",
     false,
     false,
     true,
     false},
    {"MagnetTooFarAddsToTheGain",
     {0, 0, kTooFar, Gain(15)},
     12,
     16.0,
     false,
     "0 /4096",
     "0 /4096",
     "0.00°",
     "0",
     "Magnet too far",
     "0.00 Hz \r\n0.0 RPM",
     "100.0%",
     false,
     false,
     true,
     false},
    {"BothMagnetFlagsAreAnError",
     {0, 0, kTooClose | kTooFar, Gain(8)},
     12,
     16.0,
     false,
     "0 /4096",
     "0 /4096",
     "0.00°",
     "0",
     "Error",
     "0.00 Hz \r\n0.0 RPM",
     "56.3%",
     false,
     false,
     true,
     false},
};

class ReadoutTextTest : public ReadoutHandlersTest,
                        public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTextTest, ShowsTheRegistersInTextsAndColours) {
  const ReadoutCase& c = GetParam();
  // Resolution and unit are set before the read, because the texts are made from them while the
  // read is handled.
  SetResolution(c.resolutionBits, c.tachoFullScale);
  (c.degrees ? form_->Rbdegrees : form_->RbNumber)->setChecked(true);
  ReadOnce(c.outputs);

  EXPECT_EQ(form_->LblPosRel->text(), QString::fromUtf8(c.relative));
  EXPECT_EQ(form_->LabelPOSInc->text(), QString::fromUtf8(c.counts));
  EXPECT_EQ(form_->LabelPOSdeg->text(), QString::fromUtf8(c.angle));
  EXPECT_EQ(form_->LblPosAbs->text(), QString::fromUtf8(c.absolute));
  EXPECT_EQ(form_->LblMagnetSt->text(), QString::fromUtf8(c.magnet));
  EXPECT_EQ(form_->LblTaho->text(), QString::fromUtf8(c.speed));
  EXPECT_EQ(form_->LblAGCgain->text(), QString::fromUtf8(c.agc));
  EXPECT_EQ(FontColour(form_->LblPosRel), c.relativeRed ? kRed : kBlue);
  EXPECT_EQ(FontColour(form_->LblPosAbs), c.absoluteRed ? kRed : kBlue);
  EXPECT_EQ(FontColour(form_->LblMagnetSt), c.magnetRed ? kRed : kBlue);
  EXPECT_EQ(FontColour(form_->LblTaho), c.tachoRed ? kRed : kBlue);
  // The gain label stays blue in every row, including those with a magnet fault.
  EXPECT_EQ(FontColour(form_->LblAGCgain), kBlue);
  // Folded away, the compact readout shows the magnet status colour.
  EXPECT_EQ(FontColour(form_->LabelPOSdeg), c.magnetRed ? kRed : kBlue);
  EXPECT_EQ(FontColour(form_->LabelPOSInc), c.magnetRed ? kRed : kBlue);
}

INSTANTIATE_TEST_SUITE_P(Registers, ReadoutTextTest, ::testing::ValuesIn(kReadouts),
                         [](const auto& row) { return std::string(row.param.name); });

// A quarter turn (1024 of 4096) puts the position needle at 0 degrees, and a quarter of full speed
// (256 of 1024) puts the tacho needle at 150.
TEST_F(ReadoutHandlersTest, ASuccessfulReadMovesBothNeedles) {
  SetResolution(12, 1024.0);
  ReadOnce({1024, 0, 0, 256});
  EXPECT_FLOAT_EQ(panel_->PositionNeedle()->angle(), 0.0f);
  EXPECT_FLOAT_EQ(panel_->TachoNeedle()->angle(), 150.0f);
}

TEST_F(ReadoutHandlersTest, AFailedReadShowsNoDataAndKeepsTheRest) {
  SetResolution(12, 1024.0);
  // The flag is set so that the checks below can tell a kept flag from one that the failed read
  // cleared.
  ReadOnce({kFlag | 1024, 0, 0, 256});
  box_->SetSupply(false);  // the chip no longer answers
  form_->RefreshReadout();
  for (QLabel* label : {form_->LblPosRel, form_->LblPosAbs, form_->LblMagnetSt, form_->LblAGCgain,
                        form_->LblTaho}) {
    EXPECT_EQ(label->text(), "...") << label->objectName().toStdString();
  }
  EXPECT_EQ(form_->LabelPOSInc->text(), "1024 /4096");
  EXPECT_EQ(form_->LabelPOSdeg->text(), QString::fromUtf8("90.00°"));
  EXPECT_FLOAT_EQ(panel_->PositionNeedle()->angle(), 0.0f);
  EXPECT_EQ(state_.RegMirror[32], kFlag | 1024);
  // What is kept is no longer current, and drawn so.
  EXPECT_TRUE(form_->ReadoutStale());
  for (QLabel* label : {form_->LblPosRel, form_->LabelPOSInc, form_->LabelPOSdeg}) {
    // The stale colour takes the place of the flag's red, while Flagged() still reports the flag
    // underneath.
    EXPECT_EQ(FontColour(label), widgets::StaleTextColour()) << label->objectName().toStdString();
  }
  EXPECT_TRUE(form_->LblPosRel->Flagged());
  EXPECT_TRUE(panel_->Stale());
}

TEST_F(ReadoutHandlersTest, ACommaDecimalLocaleStillGivesPoints) {
  struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a number formatted through this locale would read 122.760,0 instead
    // of 122760.0.
    std::string do_grouping() const override { return "\3"; }
  };
  // The new locale owns the facet and deletes it, so the bare new needs no matching delete.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
  const QLocale previousQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  SetResolution(12, 2048.0);
  ReadOnce({4095, 0, 0, 1023});
  const QString speed = form_->LblTaho->text();
  // Switching the unit formats the position again, so the angle too is produced while the comma
  // locales are active.
  form_->Rbdegrees->setChecked(true);
  const QString angle = form_->LblPosRel->text();

  // Both locales are global to the process and must be put back, or later tests would run under
  // them. The texts were copied beforehand, so the checks can wait until after this.
  std::locale::global(previous);
  QLocale::setDefault(previousQt);
  EXPECT_EQ(speed, "2046.00 Hz \r\n122760.0 RPM");
  EXPECT_EQ(angle, QString::fromUtf8("359.91°"));
}

TEST_F(ReadoutHandlersTest, NumberAndDegreesRedrawThePositionWithoutReadingTheChip) {
  SetResolution(8, 1024.0);
  ReadOnce({kFlag | 1024, 0, 0, 0});
  // Drops the traffic of the read above, so that SentBytes below shows only what the two unit
  // changes send, which must be nothing.
  box_->ClearRecord();
  form_->Rbdegrees->setChecked(true);
  EXPECT_EQ(form_->LblPosRel->text(), QString::fromUtf8("90.00°"));
  EXPECT_EQ(form_->LabelPOSdeg->text(), QString::fromUtf8("90.00°"));
  EXPECT_EQ(form_->LabelPOSInc->text(), "64 /256");
  form_->RbNumber->setChecked(true);
  EXPECT_EQ(form_->LblPosRel->text(), "64 /256");
  EXPECT_TRUE(box_->SentBytes().empty());
  EXPECT_EQ(FontColour(form_->LblPosRel), kRed);
}

TEST_F(ReadoutHandlersTest, AMovedPositionIsPaintedBeforeTheReadReturnsAStillOneNotAtAll) {
  SetResolution(12, 1024.0);
  form_->show();
  // Paint events reach only an exposed window; without this wait the counts below could stay at
  // zero.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  ReadOnce({1024, 0, 0, 256});
  // Handles the paints still queued from showing the window and from the first read, before
  // counting starts.
  QApplication::processEvents();

  // No event is handled in between: the thread may go on with the link.
  PaintCounter relative(*form_->LblPosRel);
  ReadOnce({1100, 0, 0, 256});
  // No events were processed since the read, so this paint must have happened inside it and not
  // through a queued update.
  EXPECT_EQ(relative.paints, 1);
  ReadOnce({1100, 0, 0, 256});
  // Here events are processed on purpose: a queued repaint for the unchanged position would show
  // up as a second paint.
  QApplication::processEvents();
  EXPECT_EQ(relative.paints, 1);
  // A flag alone is a change too.
  ReadOnce({kFlag | 1100, 0, 0, 256});
  EXPECT_EQ(relative.paints, 2);

  // Folded, the compact readout shows the position.
  form_->SpeedButtonHide->click();
  ASSERT_TRUE(form_->LabelPOSdeg->isVisible());
  // Folding the window queues paints of its own, which are handled before the two new counters
  // start.
  QApplication::processEvents();
  PaintCounter degrees(*form_->LabelPOSdeg);
  PaintCounter counts(*form_->LabelPOSInc);
  ReadOnce({1200, 0, 0, 256});
  EXPECT_EQ(degrees.paints, 1);
  EXPECT_EQ(counts.paints, 1);
  EXPECT_EQ(form_->LabelPOSInc->text(), "1200 /4096");
}

TEST_F(ReadoutHandlersTest, RefreshReadsTheOutputsOnce) {
  box_->ClearRecord();
  // click() does nothing on a disabled button, so this also needs the button to be enabled after
  // start-up, before any tick has run.
  form_->Btn_AR_pos->click();
  EXPECT_EQ(box_->SentBytes(), (std::vector<std::uint8_t>{'V', 0}));
}

struct WakeCase {
  const char* name;
  int resolutionBits;
  // Raw register value in 4096ths of a turn. At 8 bits one count is 16 of these, so 11 << 4 = 176
  // is 11 counts.
  std::uint16_t reg32;
  bool wakes;
};

// The position starts at 0 counts; more than 10 counts of the current
// resolution is a movement.
const WakeCase kWakes[] = {
    {"TenCountsDoNot", 12, 10, false},
    {"ElevenCountsDo", 12, 11, true},
    {"TenCountsOf256DoNot", 8, 10 << 4, false},
    {"ElevenCountsOf256Do", 8, 11 << 4, true},
};

class WakeTest : public ReadoutHandlersTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakeTest, AMovementOfMoreThanTenCountsWakesTheScreenSaver) {
  const WakeCase& c = GetParam();
  SetResolution(c.resolutionBits, 1024.0);
  ReadOnce({c.reg32, 0, 0, 0});
  EXPECT_EQ(screenSaver_.keysSentTo,
            c.wakes ? std::vector<std::intptr_t>{42} : std::vector<std::intptr_t>{});
  // The stored value is in counts of the current resolution, hence 11 for both waking rows. A
  // movement too small to wake leaves it at 0, so small steps in one direction add up.
  EXPECT_EQ(state_.LastWakeValue, c.wakes ? 11 : 0);
}

INSTANTIATE_TEST_SUITE_P(Movements, WakeTest, ::testing::ValuesIn(kWakes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReadoutHandlersTest, TheWakeCheckFollowsThePositionItLastFiredAt) {
  SetResolution(12, 1024.0);
  screenSaver_.running = false;
  ReadOnce({100, 0, 0, 0});
  // Asked, but nothing runs: no key; the movement still counts.
  EXPECT_EQ(screenSaver_.questions, 1);
  EXPECT_EQ(state_.LastWakeValue, 100);
  // 95 is only 5 counts from 100, so nothing is asked and 100 stays the reference.
  ReadOnce({95, 0, 0, 0});
  EXPECT_EQ(screenSaver_.questions, 1);

  screenSaver_.running = true;
  screenSaver_.window = platform::ScreenSaver::kNoWindow;
  // 20 counts below 100: movement in either direction counts. The screen saver is asked again, but
  // with no window found no key is sent.
  ReadOnce({80, 0, 0, 0});
  EXPECT_EQ(screenSaver_.questions, 2);
  EXPECT_TRUE(screenSaver_.keysSentTo.empty());

  // A failed read has no position: no check.
  box_->SetSupply(false);
  // Far from the last position shown, 80, so a check made with that old position would fire and
  // change both values below.
  state_.LastWakeValue = 4000;
  form_->RefreshReadout();
  EXPECT_EQ(screenSaver_.questions, 2);
  EXPECT_EQ(state_.LastWakeValue, 4000);
}

}  // namespace
}  // namespace orvexa::mainwindow
