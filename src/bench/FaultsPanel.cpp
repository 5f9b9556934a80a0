/*
 * Switches the faults that the simulated box and chip can show: refused writes, a stuck EEPROM bit
 * and disturbed replies. Refusals and reply faults are kept in the box, so Refresh reads them back
 * from there and follows changes made elsewhere. The stuck bit belongs to the selected chip and is
 * remembered by the bench target; only Reload shows it. The Apply methods carry the user's choices
 * the other way.
 */
#include "bench/FaultsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <array>

#include "bench/BenchTarget.h"
#include "protocol/BoxProtocol.h"
#include "sim/VirtualBox.h"

namespace orvexa::bench {

namespace {

using sim::ReplyFault;

// The items of the reply-fault box, in order.
constexpr std::array<ReplyFault, 6> kReplyFaults = {ReplyFault::None,     ReplyFault::Delay,
                                                    ReplyFault::Garble,   ReplyFault::Drop,
                                                    ReplyFault::Truncate, ReplyFault::Pad};
// The items of the command box, in order; 0 is every command.
constexpr std::array<char, 6> kReplyCommands = {0,
                                                protocol::kReadOutputs,
                                                protocol::kReadAll,
                                                protocol::kScanBus,
                                                protocol::kRegister,
                                                protocol::kInterface};

constexpr int kEepromWords = 8;
constexpr int kBitsPerWord = 16;

// An item that is not in the list gives 0, the first entry: no fault, or every command.
template <typename Item, std::size_t N>
int IndexOf(const std::array<Item, N>& items, Item item) {
  for (std::size_t index = 0; index < N; ++index) {
    if (items[index] == item) {
      return static_cast<int>(index);
    }
  }
  return 0;
}

// Refresh is called often, so the box is touched only when its index differs.
void ShowIndex(QComboBox* box, int index) {
  if (box->currentIndex() != index) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
  }
}

}  // namespace

FaultsPanel::FaultsPanel(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Faults"), target, parent),
      refuseWritesBox_(new QCheckBox(tr("Refuse register &writes"))),
      refuseEepromBox_(new QCheckBox(tr("Refuse EEPROM writes"))),
      stuckBox_(new QCheckBox(tr("Stic&k EEPROM word"))),
      stuckRegisterBox_(new QSpinBox),
      stuckBitBox_(new QSpinBox),
      stuckValueBox_(new QComboBox),
      replyFaultBox_(new QComboBox),
      replyCommandBox_(new QComboBox) {
  setObjectName("faultsPanel");
  refuseWritesBox_->setObjectName("faultRefuseWrites");
  refuseWritesBox_->setToolTip(tr("The box answers every register write with 0"));
  refuseEepromBox_->setObjectName("faultRefuseEepromWrites");
  refuseEepromBox_->setToolTip(tr("The box answers writes of the EEPROM words (0 to 7) with 0"));
  stuckBox_->setObjectName("faultStuckBit");
  stuckBox_->setToolTip(
      tr("A cell of the selected chip's EEPROM keeps its value whatever is "
         "written"));
  stuckRegisterBox_->setObjectName("faultStuckRegister");
  // The EEPROM words are registers 0 to 7, and each has bits 0 to 15.
  stuckRegisterBox_->setRange(0, kEepromWords - 1);
  stuckBitBox_->setObjectName("faultStuckBitNumber");
  stuckBitBox_->setRange(0, kBitsPerWord - 1);
  stuckValueBox_->setObjectName("faultStuckValue");
  stuckValueBox_->addItems({tr("at 0"), tr("at 1")});
  replyFaultBox_->setObjectName("faultReplies");
  // The texts must stay in the order of kReplyFaults, because ApplyReplyFault uses the index of
  // the chosen text to look up the fault: "garbled" is index 2 and gives ReplyFault::Garble.
  replyFaultBox_->addItems({tr("on time"), tr("slow, past their windows"), tr("garbled"),
                            tr("lost"), tr("one byte short"), tr("one byte too many")});
  replyCommandBox_->setObjectName("faultReplyCommand");
  // In the order of kReplyCommands, for the same reason; the first entry stands for the 0 there.
  replyCommandBox_->addItems({tr("of every command"), tr("of V (outputs)"),
                              tr("of W (all registers)"), tr("of X (bus scan)"),
                              tr("of Y (one register)"), tr("of Z (supply)")});

  auto* stuckRow = new QHBoxLayout;
  stuckRow->addWidget(stuckBox_);
  stuckRow->addWidget(stuckRegisterBox_);
  stuckRow->addWidget(new QLabel(tr("bit")));
  stuckRow->addWidget(stuckBitBox_);
  stuckRow->addWidget(stuckValueBox_);
  stuckRow->addStretch();

  auto* replyRow = new QHBoxLayout;
  auto* repliesLabel = new QLabel(tr("&Replies"));
  repliesLabel->setBuddy(replyFaultBox_);
  replyRow->addWidget(repliesLabel);
  replyRow->addWidget(replyFaultBox_, 1);
  replyRow->addWidget(replyCommandBox_, 1);

  auto* grid = new QGridLayout(this);
  grid->addWidget(refuseWritesBox_, 0, 0);
  grid->addWidget(refuseEepromBox_, 0, 1);
  grid->addLayout(stuckRow, 1, 0, 1, 2);
  grid->addLayout(replyRow, 2, 0, 1, 2);

  connect(refuseWritesBox_, &QCheckBox::clicked, this, &FaultsPanel::ApplyRefusals);
  connect(refuseEepromBox_, &QCheckBox::clicked, this, &FaultsPanel::ApplyRefusals);
  connect(stuckBox_, &QCheckBox::clicked, this, &FaultsPanel::ApplyStuckBit);
  // A spin box sends `valueChanged` for changes made by the program too, so Reload has to block
  // it; the `clicked` and `activated` signals used for the other controls come only from the user.
  connect(stuckRegisterBox_, &QSpinBox::valueChanged, this, &FaultsPanel::ApplyStuckBit);
  connect(stuckBitBox_, &QSpinBox::valueChanged, this, &FaultsPanel::ApplyStuckBit);
  connect(stuckValueBox_, &QComboBox::activated, this, &FaultsPanel::ApplyStuckBit);
  connect(replyFaultBox_, &QComboBox::activated, this, &FaultsPanel::ApplyReplyFault);
  connect(replyCommandBox_, &QComboBox::activated, this, &FaultsPanel::ApplyReplyFault);
}

// Either tick box runs this, and both flags are written together. Refresh keeps the ticks equal to
// the box's flags, so the one that was not clicked keeps its value.
void FaultsPanel::ApplyRefusals() {
  if (sim::VirtualBox* box = Target().Box()) {
    box->Faults().refuseWrites = refuseWritesBox_->isChecked();
    box->Faults().refuseEepromWrites = refuseEepromBox_->isChecked();
  }
}

// Fault and command are written together, so choosing another command moves a running fault to
// that command's replies. The count of -1 also starts a fault again whose number of replies had
// run out.
void FaultsPanel::ApplyReplyFault() {
  if (sim::VirtualBox* box = Target().Box()) {
    sim::BoxFaults& faults = box->Faults();
    faults.replyFault = kReplyFaults[static_cast<std::size_t>(replyFaultBox_->currentIndex())];
    faults.replyFaultCommand =
        kReplyCommands[static_cast<std::size_t>(replyCommandBox_->currentIndex())];
    faults.replyFaultCount = -1;  // until set back to "on time"
  }
}

void FaultsPanel::ApplyStuckBit() {
  // The bit and value can be chosen first and the box ticked after.
  if (!stuckBox_->isChecked()) {
    // Turning the register or bit while the box is not ticked ends here without touching the chip,
    // unless there is a stuck bit to let go.
    if (Target().StuckBitOfChip() != nullptr) {
      Target().SetStuckBit(nullptr);
    }
    return;
  }
  // Index 1 of the value box is "at 1", so the comparison gives true for a bit held at 1 and false
  // for "at 0".
  const StuckBit stuck{stuckRegisterBox_->value(), stuckBitBox_->value(),
                       stuckValueBox_->currentIndex() == 1};
  Target().SetStuckBit(&stuck);
}

// Shows the stuck bit of the newly selected chip. A chip without one gets the defaults of
// StuckBit, register 3, bit 0 at 1, with the box not ticked.
void FaultsPanel::Reload() {
  sim::VirtualChip* chip = Target().Chip();
  stuckBox_->setEnabled(chip != nullptr);
  const StuckBit* stuck = Target().StuckBitOfChip();
  const StuckBit shown = stuck != nullptr ? *stuck : StuckBit{};
  {
    // The tick still belongs to the chip shown before. If it is set, a value changed here without
    // the blockers would run ApplyStuckBit and stick a bit on the newly selected chip.
    const QSignalBlocker quietRegister(stuckRegisterBox_);
    const QSignalBlocker quietBit(stuckBitBox_);
    stuckRegisterBox_->setValue(shown.eepromRegister);
    stuckBitBox_->setValue(shown.bit);
  }
  stuckValueBox_->setCurrentIndex(shown.value ? 1 : 0);
  stuckBox_->setChecked(stuck != nullptr);
  Refresh();
}

// Reads the box's own state and leaves the stuck-bit controls alone, so that a register or bit the
// user is choosing before ticking the box is not reset by the next refresh.
void FaultsPanel::Refresh() {
  sim::VirtualBox* box = Target().Box();
  setEnabled(box != nullptr);
  if (box == nullptr) {
    // Without a box the panel is greyed out and the controls keep what they showed last.
    return;
  }
  const sim::BoxFaults& faults = box->Faults();
  refuseWritesBox_->setChecked(faults.refuseWrites);
  refuseEepromBox_->setChecked(faults.refuseEepromWrites);
  // A fault for a number of replies is over when they have gone by.
  const ReplyFault fault = faults.replyFaultCount == 0 ? ReplyFault::None : faults.replyFault;
  ShowIndex(replyFaultBox_, IndexOf(kReplyFaults, fault));
  ShowIndex(replyCommandBox_, IndexOf(kReplyCommands, faults.replyFaultCommand));
}

}  // namespace orvexa::bench
