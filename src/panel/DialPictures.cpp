#include "DialPictures.h"

#include "PictureNames.h"

namespace orvexa {

QImage LoadDialPicture(const QString& fileName) {
  QImage picture;
  if (picture.load(fileName)) {
    return picture;
  }
  picture.load(pictures::CompiledPicturePath(fileName));
  return picture;
}

}  // namespace orvexa
