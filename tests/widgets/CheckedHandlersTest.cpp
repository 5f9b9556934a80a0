/*
 * Checks when handlers hooked to check boxes and radio buttons run, whether the state changes by
 * code or by a mouse click. Each test puts its buttons into the fixture's shown window and sets
 * their starting state before hooking the handlers, so that this first change is not recorded. It
 * then drives the buttons and compares the recorded runs, in order, with the expected ones.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "widgets/CheckedHandlers.h"

namespace orvexa::widgets {
namespace {

class CheckedHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(200, 100);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  QWidget window_;
};

TEST_F(CheckedHandlersTest, ACheckBoxHandlerRunsOnEveryRealChangeByCodeOrClick) {
  auto* box = new QCheckBox("Show Display", &window_);
  box->setGeometry(11, 0, 97, 17);
  box->setChecked(true);
  std::vector<bool> statesSeen;
  OnCheckedChange(box, [&] { statesSeen.push_back(box->isChecked()); });

  box->setChecked(true);   // unchanged: nothing
  box->setChecked(false);  // by code
  box->setChecked(false);  // unchanged
  // Near the left edge at half height the click lands on the indicator. From unchecked, two clicks
  // give true and then false, which completes the record after the false set by code.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));

  EXPECT_EQ(statesSeen, (std::vector<bool>{false, true, false}));
}

TEST_F(CheckedHandlersTest, ARadioButtonHandlerRunsOnlyWhenItBecomesChecked) {
  auto* position = new QRadioButton("Position", &window_);
  auto* tacho = new QRadioButton("Tacho", &window_);
  position->setGeometry(3, 1, 62, 17);
  tacho->setGeometry(71, 1, 66, 17);
  position->setChecked(true);
  std::vector<std::string> runs;
  OnBecameChecked(position, [&] {
    // The other button must be unchecked before the handler runs, so that a handler never sees two
    // checked at once.
    EXPECT_FALSE(tacho->isChecked());
    runs.push_back("position");
  });
  OnBecameChecked(tacho, [&] {
    EXPECT_FALSE(position->isChecked());
    runs.push_back("tacho");
  });

  position->setChecked(true);  // already checked: nothing
  tacho->setChecked(true);     // by code; position's unchecking runs nothing
  tacho->setChecked(true);
  QTest::mouseClick(tacho, Qt::LeftButton, {}, QPoint(6, tacho->height() / 2));  // checked already
  QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(6, position->height() / 2));

  EXPECT_EQ(runs, (std::vector<std::string>{"tacho", "position"}));
}

}  // namespace
}  // namespace orvexa::widgets
