#pragma once

#include <array>
#include <cstdint>

#include "bench/BenchPanel.h"
#include "sim/VirtualChip.h"

class QTableWidget;

namespace orvexa::bench {

// Registers 0 to 55 of the selected chip in hexadecimal, eight to a row, as
// the chip holds them now (the outputs computed as a read would). A value
// that changed stays bold for a second, so a write by the program shows.
class RegisterView final : public BenchPanel {
  Q_OBJECT

 public:
  explicit RegisterView(BenchTarget& target, QWidget* parent = nullptr);

  void Reload() override;
  void Refresh() override;

  // The text a register's cell shows, for tests.
  QString CellText(int reg) const;

 private:
  static constexpr int kRegisterCount = sim::VirtualChip::kRegisterCount;
  void ShowCaption(const sim::VirtualChip* chip);

  QTableWidget* table_;
  // What each cell shows (-1: nothing yet) and at which refresh it changed.
  std::array<int, kRegisterCount> shownValues_{};
  std::array<long long, kRegisterCount> changedAt_{};
  std::array<bool, kRegisterCount> shownBold_{};
  long long refreshCount_ = 0;
  int shownAddress_ = -1;
};

}  // namespace orvexa::bench
