// The analogue panel's zero spot and the "Zero" button share one routine.
#include <QLineEdit>

#include "MainWindowFixture.h"

namespace orvexa::mainwindow {

using testing::MainWindowFixture;

namespace {

// Puts a powered chip in a box before the window starts. Its stored zero, 77, differs from the
// magnet's position, 1234, so a test can tell a written zero from an untouched one.
class ZeroSpotTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    sim::VirtualBox& box = AddBox();
    chip_ = box.ChipAt(0);
    box.SetSupply(true);
    // The low 12 bits hold the zero position; the 0xB000 above them must survive a write.
    chip_->SetRegister(49, 0xB000 | 77);
    // One step is 360 / 4096, about 0.088 degrees, so the extra 0.01 lies just inside step 1234.
    chip_->SetMagnet({.angleDegrees = 1234 * 360.0 / 4096 + 0.01});
    box_ = &box;
    Start();
  }

  // A left click in the middle of the spot of the panel's dial.
  void ClickZeroSpot() {
    // Follows the centred square of the dial: a 650 x 654 view has side 650, giving x 325 and y 2
    // + 459 = 461.
    const QSize view = panel_->ImgView->size();
    const int side = std::min(view.width(), view.height());
    const int x = (view.width() - side) / 2 + side / 2;
    const int y = (view.height() - side) / 2 + static_cast<int>(side * 0.707);
    panel_->ImgViewMouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

TEST_F(ZeroSpotTest, AZeroClickWritesTheAbsolutePositionIntoTheZeroField) {
  ClickZeroSpot();
  EXPECT_EQ(chip_->StoredRegister(49), 0xB000 | 1234);
  EXPECT_EQ(form_->EdPosZ->text(), "1234");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ZeroSpotTest, ARefusedZeroWriteShowsItsMessageOnceAndKeepsTheField) {
  box_->Faults().refuseWrites = true;
  ClickZeroSpot();
  // Comparing the whole list catches a second message too.
  EXPECT_EQ(dialogs_.messages,
            (std::vector<platform::UserMessage>{{platform::MessageIcon::Warning, "Error",
                                                 "The zero position change was unsuccessful."}}));
  EXPECT_EQ(form_->EdPosZ->text(), "0");
  EXPECT_EQ(chip_->StoredRegister(49), 0xB000 | 77);
}

TEST_F(ZeroSpotTest, WithoutOutputsNothingIsWrittenOrShown) {
  box_->SetSupply(false);
  box_->ClearRecord();
  ClickZeroSpot();
  EXPECT_TRUE(dialogs_.messages.empty());
  // Just these two bytes go out, so no register write was tried.
  EXPECT_EQ(box_->SentBytes(), (std::vector<std::uint8_t>{'V', 0}));
}

}  // namespace
}  // namespace orvexa::mainwindow
