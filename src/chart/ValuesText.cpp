/*
 * Puts one sample into a single line of text: the local time, then either the measured values with
 * their units and the band, or only why there are none.
 */
#include "chart/ValuesText.h"

#include <QDateTime>

#include <cmath>
#include <string>

#include "chip/NumberFormat.h"

namespace orvexa::chart {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString TimeText(double seconds) {
  // Rounding rather than truncating keeps a time stored as a fraction just below a millisecond
  // from showing one too early.
  const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz"));
}

}  // namespace

QString NoReadoutText(double seconds) {
  return TimeText(seconds) + QStringLiteral("   no readout");
}

QString ValuesText(const ChartSample& sample) {
  const QString time = TimeText(sample.seconds);
  const QString gap = QStringLiteral("   ");
  // Without a valid reading the numbers are left out, so they cannot pass for measurements.
  if (!sample.valid) {
    return time + gap + Text(BandText(MagnetBand::NoReading));
  }
  // The direction is part of the value: forward is shown with its sign too.
  std::string speed = chip::FormatFixed(sample.speedHz, 2);
  // The formatted text is tested as well, so a tiny forward speed shown as 0.00 gets no plus sign.
  if (sample.speedHz > 0 && speed != "0.00") {
    speed.insert(0, 1, '+');
  }
  return time + gap + Text(chip::FormatFixed(sample.degrees, 2)) + QStringLiteral("°") + gap +
         Text(speed) + QStringLiteral(" Hz") + gap + QStringLiteral("AGC ") +
         Text(chip::FormatFixed(sample.agcPercent, 1)) + QStringLiteral("%") + gap +
         Text(BandText(sample.band));
}

}  // namespace orvexa::chart
