#pragma once

#include <QPixmap>
#include <QWidget>

namespace orvexa::mainwindow {

// The maker's logo: a picture scaled to fit with its aspect ratio kept,
// centred on white, that reports a click.
class LogoImage : public QWidget {
  Q_OBJECT

 public:
  explicit LogoImage(QWidget* parent = nullptr);
  void SetPicture(const QPixmap& picture);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace orvexa::mainwindow
