// Boxes and chips come and go, and the bench follows the one it shows.
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWindow>

#include "BenchFixture.h"

namespace orvexa::bench::testing {
namespace {

class BenchBusAndBoxTest : public BenchFixture {
 protected:
  QStringList ChipRows() {
    QStringList rows;
    auto* list = Control<QListWidget>("busChips");
    for (int row = 0; row < list->count(); ++row) {
      rows.append(list->item(row)->text());
    }
    return rows;
  }

  // Asks the driver as a program would, so an unplugged box is not counted. The count starts at 0
  // because the call's status is not looked at.
  std::uint32_t ListedDevices() {
    std::uint32_t count = 0;
    driver_.CreateDeviceInfoList(&count);
    return count;
  }

  // Goes through the controls, so an address already in use adds nothing. A chip that is added
  // becomes the one shown, which many tests below build on.
  void AddChipAt(int address) {
    Control<QSpinBox>("busNewAddress")->setValue(address);
    Click("busAddChip");
  }
};

TEST_F(BenchBusAndBoxTest, UnpluggingTakesTheBoxOffTheDeviceListAndPluggingBringsItBack) {
  // The supply is on beforehand so that its loss on unplugging can be seen.
  box_.SetSupply(true);
  Click("boxPlugged");
  EXPECT_FALSE(box_.Plugged());
  EXPECT_FALSE(box_.SupplyOn());
  EXPECT_EQ(ListedDevices(), 0u);

  // The control is a checkbox: the same click that pulled the plug now puts it back.
  Click("boxPlugged");
  EXPECT_TRUE(box_.Plugged());
  EXPECT_EQ(ListedDevices(), 1u);
}

TEST_F(BenchBusAndBoxTest, ABoxUnpluggedByAFaultShowsUnplugged) {
  box_.SetSupply(true);
  box_.Faults().unplugDuringNextReply = true;
  // The fault waits for the next reply, so a command has to be sent to set it off. The bench takes
  // up the change at the refresh.
  SendToBox({'Z', 4, 0});
  bench_.Refresh();

  EXPECT_FALSE(Control<QCheckBox>("boxPlugged")->isChecked());
}

TEST_F(BenchBusAndBoxTest, ASecondChipJoinsTheBusAndBecomesTheOneShown) {
  box_.SetSupply(true);
  AddChipAt(7);

  ASSERT_EQ(box_.Chips().size(), 2u);
  sim::VirtualChip* added = box_.ChipAt(7);
  ASSERT_NE(added, nullptr);
  // The supply belongs to the box, so the new chip is powered at once like the first.
  EXPECT_EQ(ChipRows(), QStringList({QString::fromUtf8("Chip at address 5 (0x05) — powered"),
                                     QString::fromUtf8("Chip at address 7 (0x07) — powered")}));
  EXPECT_EQ(Control<QListWidget>("busChips")->currentRow(), 1);
  EXPECT_EQ(Control<QGroupBox>("registerView")->title(), "Registers of the chip at address 7");
  // The magnet controls act on the added chip now, not on the first.
  Control<QDoubleSpinBox>("magnetAngle")->setValue(200.0);
  EXPECT_NEAR(added->Magnet().angleDegrees, 200.0, 0.01);
  EXPECT_NEAR(chip_.Magnet().angleDegrees, 0.0, 0.01);
  // The next free address is offered for a further chip.
  EXPECT_EQ(Control<QSpinBox>("busNewAddress")->value(), 0);
}

TEST_F(BenchBusAndBoxTest, NoChipIsAddedAtAnAddressThatAnswersAlready) {
  Control<QSpinBox>("busNewAddress")->setValue(kChipAddress);

  EXPECT_FALSE(Control<QPushButton>("busAddChip")->isEnabled());
  // The click on the disabled button must have no effect; the count below shows that it has none.
  Click("busAddChip");
  EXPECT_EQ(box_.Chips().size(), 1u);
}

TEST_F(BenchBusAndBoxTest, RemovingTheShownChipShowsTheOneLeft) {
  AddChipAt(7);
  // Set on the chip that stays, while the bench still shows the one at address 7. Finding 1234 in
  // the view later proves that it was filled again from the remaining chip.
  chip_.SetRegister(50, 0x1234);
  Click("busRemoveChip");

  ASSERT_EQ(box_.Chips().size(), 1u);
  // Compares addresses: the fixture's own chip is the one left, not a copy of it.
  EXPECT_EQ(box_.Chips().front().get(), &chip_);
  EXPECT_EQ(ChipRows(), QStringList({QString::fromUtf8("Chip at address 5 (0x05) — no supply")}));
  EXPECT_EQ(RegisterCell(50), "1234");
}

TEST_F(BenchBusAndBoxTest, TheLastChipCanGoAndTheBenchShowsAnEmptyBus) {
  // The box lets go of the fixture's chip here, so the checks below use the box and the controls,
  // not chip_.
  Click("busRemoveChip");

  EXPECT_TRUE(box_.Chips().empty());
  EXPECT_TRUE(ChipRows().isEmpty());
  EXPECT_FALSE(Control<QPushButton>("busRemoveChip")->isEnabled());
  EXPECT_FALSE(Control<QDoubleSpinBox>("magnetAngle")->isEnabled());
  // Dots stand in for the four hexadecimal digits when there is no chip to read.
  EXPECT_EQ(RegisterCell(48), QString::fromUtf8("····"));
}

TEST_F(BenchBusAndBoxTest, AChipThatTheProgramMovedIsListedAtItsNewAddress) {
  // Register 48 holds the chip's address, so writing it moves the chip from 5 to 9 without the
  // bench taking part.
  chip_.SetRegister(48, 9);
  bench_.Refresh();

  EXPECT_EQ(ChipRows(), QStringList({QString::fromUtf8("Chip at address 9 (0x09) — no supply")}));
}

TEST_F(BenchBusAndBoxTest, PickingAChipInTheListShowsIt) {
  AddChipAt(7);
  // The added chip in row 1 is current before this, so choosing row 0 is a real change of
  // selection.
  Control<QListWidget>("busChips")->setCurrentRow(0);

  EXPECT_EQ(Control<QGroupBox>("registerView")->title(), "Registers of the chip at address 5");
  Control<QDoubleSpinBox>("magnetAngle")->setValue(30.0);
  EXPECT_NEAR(chip_.Magnet().angleDegrees, 30.0, 0.01);
}

TEST_F(BenchBusAndBoxTest, ASecondBoxIsListedWithAnotherSerialAndAFreshChip) {
  Click("boxAdd");

  ASSERT_EQ(driver_.Boxes().size(), 2u);
  sim::VirtualBox& added = *driver_.Boxes()[1];
  EXPECT_EQ(added.SerialNumber(), "OX-TEST-0002");
  // The new box is expected to share the first one's reply latency, but its chip starts at address
  // 0 and not at the fixture's address.
  EXPECT_EQ(added.ReplyLatencyMs(), box_.ReplyLatencyMs());
  ASSERT_EQ(added.Chips().size(), 1u);
  EXPECT_EQ(added.Chips().front()->Address(), 0);
  EXPECT_EQ(ListedDevices(), 2u);
  EXPECT_EQ(Control<QComboBox>("boxChoice")->currentText(), "OX-TEST-0002");
}

TEST_F(BenchBusAndBoxTest, FaultsAndPluggingActOnTheBoxShown) {
  // The added box becomes the one shown, so the two clicks that follow act on it and must leave
  // the first box alone.
  Click("boxAdd");
  sim::VirtualBox& added = *driver_.Boxes()[1];
  Click("faultRefuseWrites");
  Click("boxPlugged");

  EXPECT_TRUE(added.Faults().refuseWrites);
  EXPECT_FALSE(added.Plugged());
  EXPECT_FALSE(box_.Faults().refuseWrites);
  EXPECT_TRUE(box_.Plugged());

  // Back on the first box, its own state shows.
  Pick("boxChoice", 0);
  EXPECT_FALSE(Control<QCheckBox>("faultRefuseWrites")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>("boxPlugged")->isChecked());
  EXPECT_EQ(Control<QGroupBox>("registerView")->title(), "Registers of the chip at address 5");
}

TEST_F(BenchBusAndBoxTest, AStuckBitShowsWithTheChipItWasSetOn) {
  // Set while the chip at address 5 is shown. The checkbox has to clear for the added chip and
  // come back with the first one.
  Click("faultStuckBit");
  AddChipAt(7);
  EXPECT_FALSE(Control<QCheckBox>("faultStuckBit")->isChecked());

  Control<QListWidget>("busChips")->setCurrentRow(0);
  EXPECT_TRUE(Control<QCheckBox>("faultStuckBit")->isChecked());
}

// The bench stands for the hardware on the desk, which a message box of the
// program cannot hold: a chip can be pulled while a warning is open.
TEST_F(BenchBusAndBoxTest, TheBenchStaysUsableWhileTheProgramShowsAModalBox) {
  AddChipAt(7);
  QDialog warning;
  warning.setWindowModality(Qt::ApplicationModal);
  warning.show();
  // The dialog blocks other windows only once it is shown, so the clicks wait until it is really
  // on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));

  Click("busRemoveChip");
  Click("boxPlugged");

  EXPECT_EQ(box_.Chips().size(), 1u);
  EXPECT_FALSE(box_.Plugged());
  warning.hide();
  bench_.Refresh();
  // Once the dialog is gone, the bench's window must not depend on it or on another window of the
  // program.
  EXPECT_EQ(bench_.windowHandle()->transientParent(), nullptr);
}

}  // namespace
}  // namespace orvexa::bench::testing
