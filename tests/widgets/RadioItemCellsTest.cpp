/*
 * Checks, to the pixel, how RadioItemCells divides a rectangle among items, given a column count
 * and the item widths, including where the pixels left over by a division go.
 */
#include <gtest/gtest.h>

#include "widgets/RadioItemCells.h"

namespace orvexa::widgets {
namespace {

TEST(RadioItemCellsTest, ItemsFillColumnsInOrderInEqualColumnsWhenTheyFit) {
  const QList<QRect> cells = RadioItemCells(QRect(6, 14, 240, 32), 4, QList<int>(8, 40));
  ASSERT_EQ(cells.size(), 8);
  for (int item = 0; item < 8; ++item) {
    SCOPED_TRACE(item);
    // Items run down a column before moving right: item 5 is in column 2, row 1, so its cell
    // starts at x 126, y 30.
    EXPECT_EQ(cells[item], QRect(6 + (item / 2) * 60, 14 + (item % 2) * 16, 60, 16));
  }
}

TEST(RadioItemCellsTest, ALongItemGetsAWiderColumnWhenAllStillFit) {
  // Equal halves of 200 would cut the 130 wide item; 130 + 50 fit with room
  // to spare, which both columns share.
  const QList<QRect> cells = RadioItemCells(QRect(0, 0, 200, 20), 2, {130, 50});
  ASSERT_EQ(cells.size(), 2);
  // The spare 200 - 180 = 20 pixels give each column 10 more.
  EXPECT_EQ(cells[0], QRect(0, 0, 140, 20));
  EXPECT_EQ(cells[1], QRect(140, 0, 60, 20));
}

TEST(RadioItemCellsTest, ColumnsStayEqualWhenTheItemsCannotAllFit) {
  // 150 + 90 = 240 exceeds 200, so the wider item gets no preference.
  const QList<QRect> cells = RadioItemCells(QRect(0, 0, 200, 20), 2, {150, 90});
  EXPECT_EQ(cells[0].width(), 100);
  EXPECT_EQ(cells[1], QRect(100, 0, 100, 20));
}

TEST(RadioItemCellsTest, LeftoverHeightIsSplitAroundTheRowsAndLeftoverWidthGoesLast) {
  // 65 = 3 rows of 21 and 2 pixels, one above the rows.
  const QList<QRect> rows = RadioItemCells(QRect(6, 13, 223, 65), 1, {100, 100, 100});
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], QRect(6, 14, 223, 21));
  EXPECT_EQ(rows[2], QRect(6, 14 + 42, 223, 21));

  const QList<QRect> columns = RadioItemCells(QRect(0, 10, 100, 23), 3, {10, 10, 10});
  EXPECT_EQ(columns[0], QRect(0, 10, 33, 23));
  // 100 / 3 leaves one pixel, which makes the last column 34 wide.
  EXPECT_EQ(columns[2], QRect(66, 10, 34, 23));
}

}  // namespace
}  // namespace orvexa::widgets
