#pragma once

#include <QCheckBox>

namespace orvexa::mainwindow {

// A check box whose caption wraps onto further lines within its width.
class WrappingCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QRect TextRect() const;
};

}  // namespace orvexa::mainwindow
