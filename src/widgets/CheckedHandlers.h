#pragma once

#include <QMetaObject>

#include <functional>

class QCheckBox;
class QRadioButton;

namespace orvexa::widgets {

// The program's click handlers of check boxes and radio buttons run whenever
// the checked state really changes, by the user's click or by code setting
// it, and not at all when a state is set to what it already is. Wire those
// handlers here, not to `clicked`, which code never raises.
//
// The handler runs after the new state is in place. The connections end with
// the button.

// Runs the handler on every change of the check box's state.
QMetaObject::Connection OnCheckedChange(QCheckBox* box, std::function<void()> handler);

// Runs the handler when the radio button becomes checked; its becoming
// unchecked because a sibling was picked runs nothing.
QMetaObject::Connection OnBecameChecked(QRadioButton* button, std::function<void()> handler);

}  // namespace orvexa::widgets
