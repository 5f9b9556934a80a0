#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "widgets/RadioGroup.h"

namespace orvexa::widgets {
namespace {

const QStringList kResolutions = {"4096", "2048", "1024", "512", "256", "128", "64", "32"};

// The window's crowded groups, at their sizes.
struct WindowGroup {
  const char* caption;
  QStringList items;
  int columns;
  QSize size;
};

const std::vector<WindowGroup>& WindowGroups() {
  static const std::vector<WindowGroup> groups = {
      {" Resolution ", kResolutions, 4, {250, 48}},
      {" Power down duty ratio (active : inactive) ",
       {"1:128", "1:256", "1:512", "1:1024"},
       4,
       {250, 38}},
      {" Bufsel ", {"UVW, tacho dir", "Sinusoidal diff."}, 2, {250, 38}},
      {" UVW - number of pole pairs ", {"1", "2", "3", "4", "5", "6", "7", "8"}, 8, {250, 38}},
      {"Linear voltage period ", {"360°", "180°", "90°", "45°"}, 4, {232, 38}},
      {" Tacho measuring range [Hz] ",
       {"2048", "1024", "512", "256", "128", "64", "32", "16"},
       4,
       {232, 48}},
      {" Error pin function ", {"Analogue error", "Amplitude level"}, 2, {232, 38}},
  };
  return groups;
}

// A part of an item as the style lays it out, in the group's coordinates.
QRect ItemPart(const QRadioButton* button, QStyle::SubElement part) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  return button->style()->subElementRect(part, &option, button).translated(button->pos());
}

// A shown window with the main window's small font and one group placed at
// an exact rectangle, as the windows place theirs.
class RadioGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont small = window_.font();
    small.setPixelSize(11);
    window_.setFont(small);
    window_.resize(670, 462);
    group_ = new RadioGroup(" Resolution ", kResolutions, 4, &window_);
    group_->setGeometry(174, 157, 250, 48);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // One of the window's groups on its own, shown at its size.
  std::unique_ptr<RadioGroup> Shown(const WindowGroup& g) {
    auto group = std::make_unique<RadioGroup>(g.caption, g.items, g.columns, &window_);
    group->setGeometry(QRect(QPoint(0, 0), g.size));
    group->show();
    return group;
  }

  void ClickItem(int index) {
    QRadioButton* button = group_->ItemButton(index);
    // On the indicator: a radio button takes clicks on its indicator and text
    // only, not on the empty rest of its cell.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }

  int CheckedCount() const {
    int count = 0;
    for (int index = 0; index < group_->ItemCount(); ++index) {
      count += group_->ItemButton(index)->isChecked() ? 1 : 0;
    }
    return count;
  }

  QWidget window_;
  RadioGroup* group_ = nullptr;
};

TEST_F(RadioGroupTest, ChangesByCodeAndByTheUserRaiseClickOnceWithTheNewIndexInPlace) {
  std::vector<int> indexSeenByHandler;
  QObject::connect(group_, &RadioGroup::Click, [&] {
    indexSeenByHandler.push_back(group_->ItemIndex());
    EXPECT_EQ(CheckedCount(), 1);
  });
  EXPECT_EQ(group_->ItemIndex(), -1);
  EXPECT_EQ(CheckedCount(), 0);

  group_->SetItemIndex(2);
  EXPECT_TRUE(group_->ItemButton(2)->isChecked());

  ClickItem(5);
  EXPECT_TRUE(group_->ItemButton(5)->isChecked());
  EXPECT_FALSE(group_->ItemButton(2)->isChecked());

  group_->SetItemIndex(0);
  EXPECT_EQ(indexSeenByHandler, (std::vector<int>{2, 5, 0}));
}

TEST_F(RadioGroupTest, TheSameIndexAgainRaisesNothing) {
  group_->SetItemIndex(3);
  QSignalSpy clicks(group_, &RadioGroup::Click);

  group_->SetItemIndex(3);
  ClickItem(3);

  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(group_->ItemIndex(), 3);
}

TEST_F(RadioGroupTest, ArrowKeysMoveTheSelectionAndRaiseClick) {
  group_->SetItemIndex(0);
  group_->ItemButton(0)->setFocus();
  QSignalSpy clicks(group_, &RadioGroup::Click);

  QTest::keyClick(group_->ItemButton(0), Qt::Key_Down);

  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(group_->ItemIndex(), 1);
}

TEST_F(RadioGroupTest, MinusOneOrAnIndexNamingNoItemClearsTheSelection) {
  for (const int index : {-1, 8, 100, -5}) {
    SCOPED_TRACE(index);
    group_->SetItemIndex(1);
    QSignalSpy clicks(group_, &RadioGroup::Click);

    group_->SetItemIndex(index);
    EXPECT_EQ(group_->ItemIndex(), -1);
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(clicks.count(), 1);

    group_->SetItemIndex(-1);
    EXPECT_EQ(clicks.count(), 1);
  }
}

TEST_F(RadioGroupTest, AfterClearingTheItemsAreStillExclusive) {
  group_->SetItemIndex(1);
  group_->SetItemIndex(-1);
  QSignalSpy clicks(group_, &RadioGroup::Click);

  ClickItem(1);
  ClickItem(6);

  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(group_->ItemIndex(), 6);
  EXPECT_EQ(CheckedCount(), 1);
}

// As in the classic radio group, the items fill the first column top to
// bottom, then the next.
TEST_F(RadioGroupTest, ItemsFillTheColumnsOneAfterTheOtherBelowTheCaption) {
  EXPECT_EQ(group_->title(), " Resolution ");
  EXPECT_EQ(group_->Items(), kResolutions);
  const int captionHeight = group_->fontMetrics().height();
  constexpr int kRows = 2;
  for (int index = 0; index < 8; ++index) {
    SCOPED_TRACE(index);
    const QRect cell = group_->ItemButton(index)->geometry();
    EXPECT_TRUE(group_->rect().contains(cell));
    EXPECT_GE(cell.top(), captionHeight);
    if (index % kRows != 0) {
      const QRect above = group_->ItemButton(index - 1)->geometry();
      EXPECT_EQ(cell.left(), above.left());
      EXPECT_GE(cell.top(), above.bottom());
    }
    if (index >= kRows) {
      const QRect left = group_->ItemButton(index - kRows)->geometry();
      EXPECT_EQ(cell.top(), left.top());
      EXPECT_GE(cell.left(), left.right());
    }
  }
}

// The window's crowded groups: every item lies inside its box, below the
// caption, and shows its whole text.
TEST_F(RadioGroupTest, TheWindowsGroupsShowTheirItemsWhole) {
  for (const WindowGroup& c : WindowGroups()) {
    SCOPED_TRACE(c.caption);
    const std::unique_ptr<RadioGroup> group = Shown(c);
    for (int index = 0; index < group->ItemCount(); ++index) {
      SCOPED_TRACE(index);
      const QRadioButton* button = group->ItemButton(index);
      EXPECT_TRUE(group->rect().contains(button->geometry()));
      EXPECT_GE(button->y(), group->fontMetrics().height());
      EXPECT_GE(ItemPart(button, QStyle::SE_RadioButtonContents).width(),
                button->fontMetrics().horizontalAdvance(button->text()));
    }
  }
}

// In a row of narrow cells each text stays nearer its own indicator than the
// next item's, so that it is read as its own item's.
TEST_F(RadioGroupTest, EachTextLiesNearerItsOwnIndicatorThanTheNext) {
  for (const WindowGroup& c : WindowGroups()) {
    SCOPED_TRACE(c.caption);
    const std::unique_ptr<RadioGroup> group = Shown(c);
    const int rows = (group->ItemCount() + c.columns - 1) / c.columns;
    for (int index = 0; index + rows < group->ItemCount(); ++index) {
      SCOPED_TRACE(index);
      const QRadioButton* button = group->ItemButton(index);
      const QRadioButton* next = group->ItemButton(index + rows);  // the next column
      const int indicatorEnd = ItemPart(button, QStyle::SE_RadioButtonIndicator).right();
      const int textStart = ItemPart(button, QStyle::SE_RadioButtonContents).left();
      const int textEnd = textStart + button->fontMetrics().horizontalAdvance(button->text());
      const int nextIndicator = ItemPart(next, QStyle::SE_RadioButtonIndicator).left();
      EXPECT_LT(textStart - indicatorEnd, nextIndicator - textEnd);
    }
  }
}

}  // namespace
}  // namespace orvexa::widgets
