#include "widgets/CheckedHandlers.h"

#include <QCheckBox>
#include <QRadioButton>

#include <utility>

namespace orvexa::widgets {

// `toggled` is raised by setChecked as well as by clicks, and only on a real
// change; that is exactly the rule these handlers follow.

QMetaObject::Connection OnCheckedChange(QCheckBox* box, std::function<void()> handler) {
  return QObject::connect(box, &QAbstractButton::toggled, box,
                          [handler = std::move(handler)](bool) { handler(); });
}

QMetaObject::Connection OnBecameChecked(QRadioButton* button, std::function<void()> handler) {
  return QObject::connect(button, &QAbstractButton::toggled, button,
                          [handler = std::move(handler)](bool checked) {
                            if (checked) {
                              handler();
                            }
                          });
}

}  // namespace orvexa::widgets
