/*
 * Shows the chips on the selected box's bus and lets the user select, add and remove them and
 * switch their supply. Changes go through the bench target or the box, and ShowChips then compares
 * the bus with what the list last showed, so that the frequent Refresh rebuilds the list only when
 * something differs. Adding, removing or picking a chip is told to the rest of the bench through
 * SelectionChanged.
 */
#include "bench/BusPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "bench/BenchNaming.h"
#include "bench/BenchTarget.h"
#include "sim/VirtualBox.h"

namespace orvexa::bench {

namespace {

constexpr int kMaxAddress = 127;
constexpr int kVisibleRows = 3;

// Gives the address in decimal and as two hexadecimal digits: address 10 reads "10 (0x0a)". The
// supply belongs to the box, so the chips in the list share the same state.
QString ChipText(std::uint8_t address, bool powered) {
  return BusPanel::tr("Chip at address %1 (0x%2) \u2014 %3")
      .arg(address)
      .arg(address, 2, 16, QLatin1Char('0'))
      .arg(powered ? BusPanel::tr("powered") : BusPanel::tr("no supply"));
}

}  // namespace

BusPanel::BusPanel(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Bus"), target, parent),
      chipList_(new QListWidget),
      addressBox_(new QSpinBox),
      addButton_(new QPushButton(tr("Add &chip"))),
      removeButton_(new QPushButton(tr("Re&move chip"))),
      supplyBox_(new QCheckBox(tr("Chip s&upply on (as the box switches it)"))) {
  setObjectName("busPanel");
  chipList_->setObjectName("busChips");
  chipList_->setToolTip(tr("The chip the bench shows and acts on"));
  // Room for a few chips; the rows are one line of text each.
  const int rowHeight = chipList_->fontMetrics().height() + 4;
  // The height of three rows, the frame above and below them, and a little to spare; a longer list
  // scrolls.
  chipList_->setFixedHeight(rowHeight * kVisibleRows + 2 * chipList_->frameWidth() + 4);
  addressBox_->setObjectName("busNewAddress");
  addressBox_->setRange(0, kMaxAddress);
  addButton_->setObjectName("busAddChip");
  removeButton_->setObjectName("busRemoveChip");
  supplyBox_->setObjectName("busSupply");
  supplyBox_->setToolTip(
      tr("The program switches the supply; switching it here is a supply that fails or "
         "comes back behind the program's back"));

  auto* addressLabel = new QLabel(tr("A&ddress"));
  addressLabel->setBuddy(addressBox_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(chipList_, 0, 0, 1, 4);
  grid->addWidget(addressLabel, 1, 0);
  grid->addWidget(addressBox_, 1, 1);
  grid->addWidget(addButton_, 1, 2);
  grid->addWidget(removeButton_, 1, 3);
  grid->addWidget(supplyBox_, 2, 0, 1, 4);
  grid->setColumnStretch(1, 1);

  connect(addButton_, &QPushButton::clicked, this, &BusPanel::AddChip);
  connect(removeButton_, &QPushButton::clicked, this, &BusPanel::RemoveChip);
  // Unlike `clicked`, this signal also comes when the program changes the row, which is why
  // ShowChips blocks the list's signals while it fills it.
  connect(chipList_, &QListWidget::currentRowChanged, this, &BusPanel::ChipPicked);
  connect(addressBox_, &QSpinBox::valueChanged, this, &BusPanel::ShowAddButtonState);
  connect(supplyBox_, &QCheckBox::clicked, this, [this](bool on) {
    if (sim::VirtualBox* box = Target().Box()) {
      box->SetSupply(on);
    }
    // Shows the new supply in the rows at once instead of at the next refresh.
    ShowChips(false);
  });
}

// The target refuses an address that is in use and returns null; the selection has then not
// changed and nothing is announced.
void BusPanel::AddChip() {
  if (Target().AddChip(static_cast<std::uint8_t>(addressBox_->value())) != nullptr) {
    emit SelectionChanged();
  }
}

void BusPanel::RemoveChip() {
  if (sim::VirtualChip* chip = Target().Chip()) {
    Target().RemoveChip(chip);
    emit SelectionChanged();
  }
}

// A row is the position of the chip on the box's bus, as ShowChips fills the list in that order.
// An empty list reports row -1, which is ignored.
void BusPanel::ChipPicked(int row) {
  sim::VirtualBox* box = Target().Box();
  if (box == nullptr || row < 0 || row >= static_cast<int>(box->Chips().size())) {
    return;
  }
  Target().SelectChip(box->Chips()[static_cast<std::size_t>(row)].get());
  emit SelectionChanged();
}

void BusPanel::Reload() {
  sim::VirtualBox* box = Target().Box();
  setEnabled(box != nullptr);
  if (box != nullptr) {
    // Proposes the lowest free address for the next chip. On a full bus it shows 0, where a chip
    // answers, so the add button ends up disabled. The blocker holds back the button's update, but
    // ShowChips makes it below.
    const int free = FirstFreeAddress(*box);
    const QSignalBlocker quiet(addressBox_);
    addressBox_->setValue(free < 0 ? 0 : free);
  }
  ShowChips(true);
}

void BusPanel::Refresh() {
  ShowChips(false);
}

// Collects the chips with their addresses and compares them, the supply and the selection with the
// last ones shown. An unchanged list is left alone, which keeps the user's scroll position and
// avoids needless redrawing. The supply tick and the buttons are set on each call.
void BusPanel::ShowChips(bool force) {
  sim::VirtualBox* box = Target().Box();
  std::vector<std::pair<const sim::VirtualChip*, std::uint8_t>> chips;
  const bool supply = box != nullptr && box->SupplyOn();
  if (box != nullptr) {
    for (const auto& chip : box->Chips()) {
      chips.emplace_back(chip.get(), chip->Address());
    }
  }
  const sim::VirtualChip* selected = Target().Chip();
  if (force || chips != shownChips_ || supply != shownSupply_ || selected != shownSelection_) {
    // Clearing the list and setting the row would otherwise run ChipPicked, which would change the
    // selection and announce it in the middle of the refill.
    const QSignalBlocker quiet(chipList_);
    chipList_->clear();
    for (const auto& [chip, address] : chips) {
      chipList_->addItem(ChipText(address, supply));
      if (chip == selected) {
        chipList_->setCurrentRow(chipList_->count() - 1);
      }
    }
    // Moved only after the loop above has read it; `chips` must not be used from here on.
    shownChips_ = std::move(chips);
    shownSupply_ = supply;
    shownSelection_ = selected;
  }
  supplyBox_->setChecked(supply);
  removeButton_->setEnabled(selected != nullptr);
  ShowAddButtonState();
}

// Runs when the address is changed and at the end of ShowChips, since both the address typed and
// the chips on the bus decide whether a chip can be added.
void BusPanel::ShowAddButtonState() {
  sim::VirtualBox* box = Target().Box();
  const bool free =
      box != nullptr && box->ChipAt(static_cast<std::uint8_t>(addressBox_->value())) == nullptr;
  addButton_->setEnabled(free);
  addButton_->setToolTip(free ? tr("Put a factory-fresh chip on the bus at this address")
                              : tr("A chip answers at this address already"));
}

}  // namespace orvexa::bench
