#include "widgets/GroupFrame.h"

#include <QGroupBox>

#include <algorithm>

namespace orvexa::widgets {

void FitIntoFrame(QGroupBox& group) {
  // Above, the group keeps the style's room for the caption and the top
  // frame line as its top contents margin; below, the frame line is the
  // box's last row (the style's bottom margin is padding the controls of a
  // box this small cannot spare).
  const QRect contents = group.contentsRect();
  const int top = contents.top();
  const int room = std::max(group.height() - 1 - top, 1);
  for (QWidget* control : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int height = std::min(control->height(), room);
    control->setGeometry(control->x(), top + (room - height) / 2, control->width(), height);
  }
}

}  // namespace orvexa::widgets
