#pragma once

#include "widgets/OpaqueLabel.h"

namespace orvexa::widgets {

// A label that shows a value read from the chip: blue, red while the chip
// flags the value, and greyed while the value is no longer current.
class ReadoutLabel : public OpaqueLabel {
  Q_OBJECT

 public:
  explicit ReadoutLabel(const QString& text, QWidget* parent = nullptr);

  void SetFlagged(bool flagged);
  bool Flagged() const { return flagged_; }
  void SetStale(bool stale);
  bool Stale() const { return stale_; }

 private:
  void ApplyColour();

  bool flagged_ = false;
  bool stale_ = false;
};

}  // namespace orvexa::widgets
