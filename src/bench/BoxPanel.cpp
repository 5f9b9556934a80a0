/*
 * Shows the driver's boxes in a list, lets the user pick, add, plug and unplug them, and passes a
 * changed selection on through SelectionChanged. The selection itself lives in the bench target,
 * so the panel reads it from there on each refresh. Refresh keeps the list and the tick up to
 * date; Reload also renews the line of details, which Refresh leaves alone.
 */
#include "bench/BoxPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "bench/BenchTarget.h"
#include "sim/SimDriver.h"

namespace orvexa::bench {

BoxPanel::BoxPanel(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Interface box"), target, parent),
      boxChoice_(new QComboBox),
      addBoxButton_(new QPushButton(tr("Add &box"))),
      pluggedBox_(new QCheckBox(tr("&Plugged in"))),
      details_(new QLabel) {
  setObjectName("boxPanel");
  boxChoice_->setObjectName("boxChoice");
  boxChoice_->setToolTip(tr("The box the bench shows and acts on"));
  addBoxButton_->setObjectName("boxAdd");
  addBoxButton_->setToolTip(
      tr("Plug in a further box with another serial number and a factory-fresh chip"));
  pluggedBox_->setObjectName("boxPlugged");
  pluggedBox_->setToolTip(tr("Unplugging ends the link as pulling the USB cable does"));
  details_->setObjectName("boxDetails");
  QPalette palette = details_->palette();
  // Takes the palette's placeholder colour, so that the details look fainter than the controls and
  // still fit the user's colour scheme.
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  details_->setPalette(palette);

  auto* serialLabel = new QLabel(tr("S&erial"));
  serialLabel->setBuddy(boxChoice_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(serialLabel, 0, 0);
  grid->addWidget(boxChoice_, 0, 1);
  grid->addWidget(addBoxButton_, 0, 2);
  grid->addWidget(pluggedBox_, 1, 0, 1, 2);
  grid->addWidget(details_, 2, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  // The signals `activated` and `clicked` come only from the user, not from setCurrentIndex or
  // setChecked, so a refresh does not select, plug or unplug anything.
  connect(boxChoice_, &QComboBox::activated, this, &BoxPanel::BoxPicked);
  connect(addBoxButton_, &QPushButton::clicked, this, &BoxPanel::AddBox);
  connect(pluggedBox_, &QCheckBox::clicked, this, [this](bool plugged) {
    sim::VirtualBox* box = Target().Box();
    if (box == nullptr) {
      return;
    }
    if (plugged) {
      box->Plug();
    } else {
      box->Unplug();
    }
  });
}

// The index in the list is the position among the driver's boxes, because ShowBoxes fills the list
// in that order. The range check covers a list that is empty or longer than the driver's boxes are
// now.
void BoxPanel::BoxPicked(int index) {
  const auto& boxes = Target().Driver().Boxes();
  if (index >= 0 && index < static_cast<int>(boxes.size())) {
    Target().SelectBox(boxes[static_cast<std::size_t>(index)].get());
    emit SelectionChanged();
  }
}

void BoxPanel::AddBox() {
  Target().AddBox();
  emit SelectionChanged();
}

void BoxPanel::Reload() {
  // No list has -1 boxes, so this makes ShowBoxes fill the list again even when the number of
  // boxes is the same.
  shownBoxCount_ = -1;
  Refresh();
  sim::VirtualBox* box = Target().Box();
  details_->setText(box == nullptr ? tr("No box")
                                   : tr("Listed as \u201c%1\u201d \u00b7 replies after %2 ms")
                                         .arg(QString::fromStdString(box->Description()))
                                         .arg(box->ReplyLatencyMs()));
}

void BoxPanel::Refresh() {
  ShowBoxes();
  sim::VirtualBox* box = Target().Box();
  pluggedBox_->setEnabled(box != nullptr);
  // The box also goes when a fault unplugs it in the middle of a reply.
  pluggedBox_->setChecked(box != nullptr && box->Plugged());
}

// Refills the list only when the number of boxes differs from the one last shown, but sets the
// current row on each call, since the selection can change without a box being added.
void BoxPanel::ShowBoxes() {
  const auto& boxes = Target().Driver().Boxes();
  const sim::VirtualBox* selected = Target().Box();
  const QSignalBlocker quiet(boxChoice_);
  if (static_cast<int>(boxes.size()) != shownBoxCount_) {
    boxChoice_->clear();
    for (const auto& box : boxes) {
      boxChoice_->addItem(QString::fromStdString(box->SerialNumber()));
    }
    shownBoxCount_ = static_cast<int>(boxes.size());
  }
  for (std::size_t index = 0; index < boxes.size(); ++index) {
    // Finds the selected box by its identity rather than by its serial number. When no box is
    // selected nothing matches, and the current row stays as the list left it.
    if (boxes[index].get() == selected) {
      boxChoice_->setCurrentIndex(static_cast<int>(index));
    }
  }
}

}  // namespace orvexa::bench
