#include "widgets/RadioItemCells.h"

#include <algorithm>
#include <numeric>

namespace orvexa::widgets {

namespace {

// Widths of the columns, summing to areaWidth (the last column takes what
// integer division leaves over).
QList<int> ColumnWidths(int areaWidth, int columns, int rows, const QList<int>& neededWidths) {
  QList<int> needed(columns, 0);
  for (qsizetype item = 0; item < neededWidths.size(); ++item) {
    int& column = needed[item / rows];
    column = std::max(column, neededWidths[item]);
  }

  const int equal = areaWidth / columns;
  const int neededTotal = std::accumulate(needed.begin(), needed.end(), 0);
  const bool equalColumnsFit =
      std::all_of(needed.begin(), needed.end(), [equal](int width) { return width <= equal; });

  QList<int> widths(columns, equal);
  if (!equalColumnsFit && neededTotal <= areaWidth) {
    const int share = (areaWidth - neededTotal) / columns;
    for (int column = 0; column < columns; ++column) {
      widths[column] = needed[column] + share;
    }
  }
  widths.back() += areaWidth - std::accumulate(widths.begin(), widths.end(), 0);
  return widths;
}

}  // namespace

QList<QRect> RadioItemCells(const QRect& area, int columns, const QList<int>& neededWidths) {
  const int itemCount = static_cast<int>(neededWidths.size());
  if (itemCount == 0) {
    return {};
  }
  columns = std::max(columns, 1);
  const int rows = (itemCount + columns - 1) / columns;
  const int rowHeight = area.height() / rows;
  // What integer division leaves over is split above and below the rows.
  const int top = area.top() + (area.height() % rows) / 2;

  const QList<int> widths = ColumnWidths(area.width(), columns, rows, neededWidths);
  QList<int> lefts(columns, area.left());
  for (int column = 1; column < columns; ++column) {
    lefts[column] = lefts[column - 1] + widths[column - 1];
  }

  QList<QRect> cells;
  cells.reserve(itemCount);
  for (int item = 0; item < itemCount; ++item) {
    // The items fill the columns one after the other, top to bottom, as in
    // the classic radio group.
    const int row = item % rows;
    const int column = item / rows;
    cells.append(QRect(lefts[column], top + row * rowHeight, widths[column], rowHeight));
  }
  return cells;
}

}  // namespace orvexa::widgets
