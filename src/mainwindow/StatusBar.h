#pragma once

#include <QFrame>
#include <QList>

class QLabel;

namespace orvexa::mainwindow {

// A status bar of panels of fixed widths, side by side from the left; a
// panel that reaches past the bar's right edge is cut there. A note can
// stand over all of them for a while.
class StatusBar : public QFrame {
  Q_OBJECT

 public:
  StatusBar(const QList<int>& panelWidths, QWidget* parent = nullptr);

  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QLabel* PanelLabel(int panel) const { return panels_.value(panel); }

  // A passing note laid over the whole bar, with `hint` as its tooltip; the
  // panels keep their texts beneath it and show again when it is cleared.
  void ShowNote(const QString& text, const QString& hint = {});
  void ClearNote();
  // The note shown, or empty.
  QString Note() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QLabel*> panels_;
  QLabel* note_;
};

}  // namespace orvexa::mainwindow
