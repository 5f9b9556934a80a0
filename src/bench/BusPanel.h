#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "bench/BenchPanel.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace orvexa::sim {
class VirtualChip;
}

namespace orvexa::bench {

// The bus of the selected box: its chips (one is selected; a further one can
// be added at a free address, and any removed) and the chips' supply as the
// box switches it.
class BusPanel final : public BenchPanel {
  Q_OBJECT

 public:
  explicit BusPanel(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

 private:
  void AddChip();
  void RemoveChip();
  void ChipPicked(int row);
  // Refills the list when a chip came, went or moved to another address, or
  // the supply changed.
  void ShowChips(bool force);
  void ShowAddButtonState();

  QListWidget* chipList_;
  QSpinBox* addressBox_;
  QPushButton* addButton_;
  QPushButton* removeButton_;
  QCheckBox* supplyBox_;

  // What the list shows: each chip and its address, and the supply.
  std::vector<std::pair<const sim::VirtualChip*, std::uint8_t>> shownChips_;
  bool shownSupply_ = false;
  const sim::VirtualChip* shownSelection_ = nullptr;
};

}  // namespace orvexa::bench
