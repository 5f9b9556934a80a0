/*
 * Tries each folder in turn for a readable picture and falls back on the compiled-in copy.
 */
#include "panel/DialPictures.h"

#include <QCoreApplication>
#include <QDir>

#include "pictures/PictureNames.h"

namespace orvexa::panel {

QImage LoadDialPicture(const QString& fileName) {
  return LoadDialPicture(fileName, {QDir::currentPath(), QCoreApplication::applicationDirPath()});
}

QImage LoadDialPicture(const QString& fileName, const QStringList& folders) {
  QImage picture;
  for (const QString& folder : folders) {
    // An empty folder name is skipped because QDir would take it as the working directory.
    if (!folder.isEmpty() && picture.load(QDir(folder).filePath(fileName))) {
      return picture;
    }
  }
  picture.load(pictures::CompiledPicturePath(fileName));
  return picture;
}

}  // namespace orvexa::panel
