/*
 * Turns filter text separated by '|' and ';' into Qt's name filter syntax, and an extension
 * pattern into a bare suffix.
 */
#include "widgets/FileDialogFilter.h"

#include <QStringList>

namespace orvexa::widgets {

namespace {

QString ToQtPatterns(const QString& classicPatterns) {
  QStringList patterns;
  for (const QString& pattern : classicPatterns.split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (!trimmed.isEmpty()) {
      patterns.append(trimmed == "*.*" ? QStringLiteral("*") : trimmed);
    }
  }
  return patterns.join(' ');
}

}  // namespace

// "Text|*.txt; *.log|All|*.*" gives "Text (*.txt *.log);;All (*)".
QString ToQtNameFilter(std::string_view classicFilter) {
  const QStringList parts =
      QString::fromUtf8(classicFilter.data(), static_cast<qsizetype>(classicFilter.size()))
          .split('|');
  QStringList entries;
  // Steps over description and pattern pairs; a last part without a partner is ignored, so an
  // empty filter gives an empty result.
  for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
    const QString patterns = ToQtPatterns(parts[index + 1]);
    if (patterns.isEmpty()) {
      continue;
    }
    const QString description = parts[index].trimmed();
    entries.append(description.isEmpty() ? patterns
                                         : QStringLiteral("%1 (%2)").arg(description, patterns));
  }
  return entries.join(QStringLiteral(";;"));
}

QString ToDefaultSuffix(std::string_view defaultExtension) {
  QString suffix =
      QString::fromUtf8(defaultExtension.data(), static_cast<qsizetype>(defaultExtension.size()))
          .trimmed();
  // The star goes first, since the dot leads only once it is gone: "*.txt" becomes ".txt", then
  // "txt", while "*.*" ends as "*" and yields no suffix.
  if (suffix.startsWith('*')) {
    suffix.remove(0, 1);
  }
  if (suffix.startsWith('.')) {
    suffix.remove(0, 1);
  }
  // A wildcard extension ("*.*") names no suffix to add.
  if (suffix.contains('*') || suffix.contains('?')) {
    return {};
  }
  return suffix;
}

}  // namespace orvexa::widgets
