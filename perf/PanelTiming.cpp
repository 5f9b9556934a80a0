#include "PanelTiming.h"

#include <QCoreApplication>
#include <QPaintEvent>

#include <chrono>
#include <cmath>
#include <functional>

#include "panel/AnaloguePanel.h"

namespace orvexa::perf {

namespace {

// Counts the dial view's paints and the pixels they covered.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget& view) : view_(view) { view_.installEventFilter(this); }
  ~PaintCounter() override { view_.removeEventFilter(this); }

  int paints = 0;
  double pixels = 0.0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &view_ && event->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        pixels += static_cast<double>(rect.width()) * rect.height();
      }
    }
    return false;
  }

 private:
  QWidget& view_;
};

// Runs `change` `samples` times, each time with the events it causes
// (the repaint and its flush to the window system) handled before the clock
// is read again.
PaintTiming TimeChanges(panel::TForm2& panel, int samples, const std::function<void(int)>& change) {
  using Clock = std::chrono::steady_clock;
  QCoreApplication::processEvents();  // nothing left over from before
  PaintCounter counter(*panel.ImgView);
  std::vector<double> timings;
  timings.reserve(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const Clock::time_point start = Clock::now();
    change(i);
    QCoreApplication::processEvents();
    timings.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  PaintTiming timing;
  timing.duration = Summarise(std::move(timings));
  timing.paints = counter.paints;
  const double viewArea = static_cast<double>(panel.ImgView->width()) * panel.ImgView->height();
  if (samples > 0 && viewArea > 0) {
    timing.paintedShare = counter.pixels / samples / viewArea;
  }
  return timing;
}

}  // namespace

PaintTiming TimeDialUpdates(panel::TForm2& panel, int samples) {
  // 1/80 of a turn per update is a magnet at a quarter turn a second read
  // every 50 ms; the odd rest makes the needle visit every part of the dial.
  return TimeChanges(panel, samples, [&panel](int i) {
    const double position = std::fmod(i * (1.0 / 80 + 1.0 / 4096), 1.0);
    const double tacho = std::fmod(i * (1.0 / 160), 1.0);
    panel.UpdateDial(position, tacho);
  });
}

PaintTiming TimePositionScaleRedraws(panel::TForm2& panel, int samples) {
  return TimeChanges(panel, samples, [&panel](int) { panel.SkalaJePozicija(); });
}

PaintTiming TimeTachoScaleRedraws(panel::TForm2& panel, int samples) {
  return TimeChanges(panel, samples, [&panel](int) { panel.SkalaJeTaho(); });
}

}  // namespace orvexa::perf
