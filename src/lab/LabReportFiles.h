#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/LinearityMeasurement.h"
#include "analysis/NoiseMeasurement.h"

class QWidget;

namespace orvexa::platform {
class UserDialogs;
}

namespace orvexa::lab {

// The lab's last results as one JSON object: "noise" and "linearity" (with
// its error curve), each present once that measurement has run.
std::string LabReportJson(const std::optional<analysis::NoiseResult>& noise,
                          const std::optional<analysis::LinearityResult>& linearity);

// Where and when each measurement of the report was made, a line each:
// "Noise at rest: 2026-12-16T12:47:46Z, box OX-DEMO-0001, chip address 5,
// program version 1.2.0.0".
std::string ReportCaption(const std::optional<analysis::NoiseResult>& noise,
                          const std::optional<analysis::LinearityResult>& linearity);

// The plots side by side as one PNG picture, each drawn at `plotWidth` x
// `plotHeight` pixels, with `caption` under them (its lines as they are)
// and as the picture's "Description" text.
QByteArray PlotsPng(QWidget& left, QWidget& right, int plotWidth, int plotHeight,
                    const std::string& caption);

// The picture that goes with a report: beside it, with the extension .png.
std::filesystem::path PicturePathOf(const std::filesystem::path& report);

// Writes the report and its picture, each replaced at once or not at all.
// The file dialog asked before the report was overwritten; the picture,
// which it did not name, is asked for here. Nothing is written when the
// answer is No; a failure is told with the file and the reason. True when
// both were written.
bool SaveReportFiles(platform::UserDialogs& dialogs, const std::filesystem::path& report,
                     const std::string& json, const QByteArray& png);

}  // namespace orvexa::lab
