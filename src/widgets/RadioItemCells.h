#pragma once

#include <QList>
#include <QRect>

namespace orvexa::widgets {

// The cells of a radio group's items inside `area`: `columns` columns, each
// filled top to bottom before the next, all rows of equal height. `neededWidths` holds
// each item's preferred width; its size is the number of items.
//
// The columns are of equal width, as a classic radio group draws them, as
// long as every item fits its cell. When some item would be cut but all items
// fit side by side with columns of their own widths, each column gets the
// width its widest item needs plus an equal share of what is left, so a long
// text next to short ones is shown whole in the small boxes of a fixed
// layout.
QList<QRect> RadioItemCells(const QRect& area, int columns, const QList<int>& neededWidths);

}  // namespace orvexa::widgets
