/*
 * Builds a picture's Qt resource path by prefixing its file name, unchecked.
 */
#include "pictures/PictureNames.h"

namespace orvexa::pictures {

QString CompiledPicturePath(const QString& fileName) {
  return QStringLiteral(":/pictures/") + fileName;
}

}  // namespace orvexa::pictures
