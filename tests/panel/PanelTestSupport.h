#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <ostream>

namespace orvexa::testing {

// A fresh, empty working directory for one test; the previous one comes back
// afterwards. The panel reads its pictures by bare name from here.
class ScratchWorkingDirectory {
 public:
  ScratchWorkingDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(folder_.path()); }
  ~ScratchWorkingDirectory() { QDir::setCurrent(previous_); }
  ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
  ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

  QString filePath(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
  QString previous_;
};

inline QImage PlainPicture(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Colours compared with room for JPEG and resampling error.
inline bool Near(QColor actual, QColor expected, int tolerance) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace orvexa::testing

// Readable failure messages for the Qt values the tests compare.
inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << "(" << point.x() << ", " << point.y() << ")";
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << " x " << size.height();
}
inline void PrintTo(const QColor& colour, std::ostream* out) {
  *out << colour.name().toStdString();
}
