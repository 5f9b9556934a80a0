/*
 * Builds the lab's report in memory and writes it as two files. The JSON, the caption and the
 * picture come from functions that touch no file; SaveReportFiles takes the finished bytes, works
 * out the picture's path, asks about a picture already there, and writes the JSON before the
 * picture. A measurement without a result is left out of both JSON and caption. A failed write is
 * told to the user in a dialog and to the caller as false.
 */
#include "lab/LabReportFiles.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <qcustomplot.h>

#include <system_error>

#include "analysis/JsonWriter.h"
#include "analysis/LabReport.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/UserDialogs.h"

namespace orvexa::lab {

namespace {

// Around the caption under the plots, in pixels.
constexpr int kCaptionMargin = 6;

// `widget` as the plot it is, drawn at the size asked.
QPixmap PlotPicture(QWidget& widget, int width, int height) {
  // A plot is drawn afresh at the size asked, whatever its size in the window. Another widget is
  // grabbed as it stands and stretched, without keeping its proportions.
  if (auto* plot = qobject_cast<QCustomPlot*>(&widget)) {
    return plot->toPixmap(width, height);
  }
  return widget.grab().scaled(width, height);
}

}  // namespace

std::string LabReportJson(const std::optional<analysis::NoiseResult>& noise,
                          const std::optional<analysis::LinearityResult>& linearity) {
  analysis::JsonWriter json;
  json.BeginObject();
  if (noise) {
    json.Key("noise");
    analysis::WriteNoise(json, *noise);
  }
  if (linearity) {
    json.Key("linearity");
    analysis::WriteLinearity(json, *linearity, true);
  }
  json.EndObject();
  return json.Text();
}

std::string ReportCaption(const std::optional<analysis::NoiseResult>& noise,
                          const std::optional<analysis::LinearityResult>& linearity) {
  std::string caption;
  if (noise) {
    caption += "Noise at rest: " + analysis::ProvenanceText(noise->provenance);
  }
  if (linearity) {
    caption += std::string(caption.empty() ? "" : "\n") +
               "Linearity: " + analysis::ProvenanceText(linearity->provenance);
  }
  return caption;
}

QByteArray PlotsPng(QWidget& left, QWidget& right, int plotWidth, int plotHeight,
                    const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  const QFont font;
  const QFontMetrics metrics(font);
  // One line more than there are newlines. With two lines and a line spacing of 16 the band is 2 *
  // 16 + 2 * 6 = 44 pixels high; an empty caption gets no band.
  const int lines = text.isEmpty() ? 0 : static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
  const int captionHeight = lines > 0 ? lines * metrics.lineSpacing() + 2 * kCaptionMargin : 0;
  QImage picture(2 * plotWidth, plotHeight + captionHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The block ends the painter, so that drawing is over before the picture is given its text and
    // saved.
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, PlotPicture(left, plotWidth, plotHeight));
    painter.drawPixmap(plotWidth, 0, PlotPicture(right, plotWidth, plotHeight));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kCaptionMargin, plotHeight + kCaptionMargin,
                           2 * plotWidth - 2 * kCaptionMargin, captionHeight - 2 * kCaptionMargin),
                     Qt::AlignLeft | Qt::AlignTop, text);
  }
  // The caption also as the picture's text, for a program that reads it.
  picture.setText(QStringLiteral("Description"), text);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// lab.json gives lab.png, and lab.png gives lab.png.png. Without the second case the picture would
// overwrite the report just written.
std::filesystem::path PicturePathOf(const std::filesystem::path& report) {
  std::filesystem::path picture = report;
  picture.replace_extension(".png");
  // A report named *.png keeps its name: the picture goes beside it.
  return picture == report ? std::filesystem::path(report) += ".png" : picture;
}

bool SaveReportFiles(platform::UserDialogs& dialogs, const std::filesystem::path& report,
                     const std::string& json, const QByteArray& png) {
  const std::filesystem::path picture = PicturePathOf(report);
  std::error_code error;
  // Asked before either write, so that No leaves both the old report and the old picture as they
  // were. With the error code passed in, exists does not throw, and a path it cannot check counts
  // as absent.
  if (std::filesystem::exists(picture, error) &&
      !dialogs.AskYesNo(
          {platform::MessageIcon::Warning, "Confirm Save As",
           platform::PathText(picture) + " already exists.\nDo you want to replace it?"})) {
    return false;
  }
  // An empty string means that the write succeeded. The picture is tried only after the report; if
  // the picture fails, the new report stays on disk and the answer is still false.
  std::string failure = platform::WriteFileAtomically(report, json);
  if (failure.empty()) {
    // The size goes along because PNG data contains zero bytes.
    failure = platform::WriteFileAtomically(
        picture, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  }
  if (!failure.empty()) {
    dialogs.ShowWarning("Error", "Unable to save the report: " + failure);
    return false;
  }
  return true;
}

}  // namespace orvexa::lab
