/*
 * Shows the selected chip's registers as a fixed table of hexadecimal cells and marks recent
 * changes in bold. Refresh compares each register with the value last shown, rewrites only the
 * cells that differ and notes the refresh count at which they changed. Reload discards what was
 * shown and calls Refresh, so a newly selected chip appears without highlights. Reload has to run
 * once before the first Refresh: the arrays start at 0, and a register holding 0 would look
 * unchanged and leave its cell blank.
 */
#include "bench/RegisterView.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bench/BenchTarget.h"

namespace orvexa::bench {

namespace {

constexpr int kColumns = 8;
// Rounds up so that a last, partly filled row still counts: 56 registers give (56 + 7) / 8 = 7
// rows.
constexpr int kRows = (sim::VirtualChip::kRegisterCount + kColumns - 1) / kColumns;
constexpr int kFirstOutput = 32;
constexpr int kLastOutput = 35;
constexpr int kFirstConfig = 48;
constexpr int kEepromCount = 8;
// Refreshes a changed value stays bold: about a second at the bench's pace.
constexpr long long kHighlightRefreshes = 10;

const QColor kEepromColour(255, 243, 196);
const QColor kOutputColour(214, 240, 214);
const QColor kConfigColour(212, 228, 250);
const QColor kUnusedText(150, 150, 150);

bool IsOutput(int reg) {
  return reg >= kFirstOutput && reg <= kLastOutput;
}

// Takes the colours from the same constants as the cells, so the legend cannot drift from the
// table.
QString RegionLegend() {
  const auto swatch = [](const QColor& colour, const QString& text) {
    return QStringLiteral(
               "<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
               "&nbsp;%2")
        .arg(colour.name(), text);
  };
  return swatch(kEepromColour, RegisterView::tr("EEPROM image")) + "&nbsp;&nbsp; " +
         swatch(kOutputColour, RegisterView::tr("outputs")) + "&nbsp;&nbsp; " +
         swatch(kConfigColour, RegisterView::tr("configuration"));
}

}  // namespace

RegisterView::RegisterView(BenchTarget& target, QWidget* parent)
    : BenchPanel(tr("Registers"), target, parent), table_(new QTableWidget(kRows, kColumns)) {
  setObjectName("registerView");
  table_->setObjectName("registerTable");
  table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int column = 0; column < kColumns; ++column) {
    table_->setHorizontalHeaderItem(column,
                                    new QTableWidgetItem(QStringLiteral("+%1").arg(column)));
  }
  for (int row = 0; row < kRows; ++row) {
    table_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row * kColumns)));
  }
  for (int reg = 0; reg < kRegisterCount; ++reg) {
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(tr("Register %1 (0x%2)").arg(reg).arg(reg, 2, 16, QLatin1Char('0')));
    // Registers 0 to 7 are the EEPROM image, 32 to 35 the outputs and 48 upwards the
    // configuration; 8 to 31 and 36 to 47 fall through to grey text.
    if (reg < kEepromCount) {
      item->setBackground(kEepromColour);
    } else if (IsOutput(reg)) {
      item->setBackground(kOutputColour);
    } else if (reg >= kFirstConfig) {
      item->setBackground(kConfigColour);
    } else {
      item->setForeground(kUnusedText);
    }
    table_->setItem(reg / kColumns, reg % kColumns, item);
  }
  const int cellWidth = table_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10;
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setDefaultSectionSize(cellWidth);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Exactly the cells, no scrolling: the table is small and always whole.
  const int frame = 2 * table_->frameWidth();
  // Adds up the header, cells and frame from the section sizes set above, so it must come after
  // them. With the scroll bars off, a size too small would cut cells away.
  table_->setFixedSize(table_->verticalHeader()->sizeHint().width() + kColumns * cellWidth + frame,
                       table_->horizontalHeader()->sizeHint().height() +
                           kRows * table_->verticalHeader()->defaultSectionSize() + frame);

  auto* legend = new QLabel(RegionLegend());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(legend);
}

// A register outside the table has no item and gives an empty string.
QString RegisterView::CellText(int reg) const {
  const QTableWidgetItem* item = table_->item(reg / kColumns, reg % kColumns);
  return item != nullptr ? item->text() : QString();
}

void RegisterView::ShowCaption(const sim::VirtualChip* chip) {
  // -1 stands for no chip. The title is set only when this number changes, not at every refresh.
  const int address = chip != nullptr ? chip->Address() : -1;
  if (address == shownAddress_) {
    return;
  }
  shownAddress_ = address;
  setTitle(chip != nullptr ? tr("Registers of the chip at address %1").arg(address)
                           : tr("Registers (no chip on the bus)"));
}

void RegisterView::Reload() {
  // -1 equals neither a register value nor the -2 used for no chip, so the next Refresh writes
  // every cell. shownBold_ is left alone because it mirrors the font a cell really has; clearing
  // it would leave bold cells bold.
  shownValues_.fill(-1);
  changedAt_.fill(-kHighlightRefreshes - 1);
  // -1 would not do, as it already means no chip and that caption would be skipped.
  shownAddress_ = -2;  // shows the caption afresh
  Refresh();
}

void RegisterView::Refresh() {
  ++refreshCount_;
  sim::VirtualChip* chip = Target().Chip();
  ShowCaption(chip);
  // Must be read before the loop, which overwrites the -1 in the first entry.
  const bool firstShow = shownValues_[0] == -1;
  if (chip != nullptr) {
    // Comes before the loop so that the cells for 32 to 35 show outputs computed at this refresh.
    chip->ReadRegister(kFirstOutput);  // computes and latches all four outputs
  }
  for (std::size_t reg = 0; reg < shownValues_.size(); ++reg) {
    const int value = chip != nullptr ? chip->StoredRegister(reg) : -2;
    const int cell = static_cast<int>(reg);
    QTableWidgetItem* item = table_->item(cell / kColumns, cell % kColumns);
    if (value != shownValues_[reg]) {
      if (!firstShow) {
        changedAt_[reg] = refreshCount_;
      }
      shownValues_[reg] = value;
      // Pads to four digits, so 47 shows as 002F; without a chip the cell shows four dots.
      item->setText(value >= 0 ? QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper()
                               : QStringLiteral("\u00b7\u00b7\u00b7\u00b7"));
    }
    // A change at refresh 20 is bold up to refresh 29 and plain again at 30.
    const bool bold = refreshCount_ - changedAt_[reg] < kHighlightRefreshes;
    if (shownBold_[reg] != bold) {
      shownBold_[reg] = bold;
      QFont font = table_->font();
      font.setBold(bold);
      item->setFont(font);
    }
  }
}

}  // namespace orvexa::bench
