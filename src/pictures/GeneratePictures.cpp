// Draws the program's pictures into one folder: the dial faces and the needle
// that the analogue panel reads at run time, the logo, the button glyphs and
// the application icon. Run at build time; needs no display.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "pictures/ApplicationIcon.h"
#include "pictures/ButtonGlyphs.h"
#include "pictures/DialFaces.h"
#include "pictures/LogoPicture.h"
#include "pictures/NeedlePicture.h"
#include "pictures/PictureNames.h"

namespace {

constexpr int kDialSize = 600;
constexpr int kJpegQuality = 92;

bool Save(const QDir& folder, const char* name, const QImage& image, int quality = -1) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (image.isNull() || !image.save(path, nullptr, quality)) {
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts need a GUI application; the offscreen platform needs no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }

  namespace p = orvexa::pictures;
  bool ok = true;
  ok &= Save(folder, p::kNeedle, p::DrawNeedle(kDialSize));
  ok &= Save(folder, p::kPositionFace, p::DrawPositionFace(kDialSize), kJpegQuality);
  ok &= Save(folder, p::kTachoFace, p::DrawTachoFace(kDialSize), kJpegQuality);
  ok &= Save(folder, p::kLogo, p::DrawLogo());
  ok &= Save(folder, p::kHideToggleGlyph, p::DrawHideToggleGlyph());
  ok &= Save(folder, p::kProgGlyph, p::DrawProgGlyph());
  ok &= Save(folder, p::kReadGlyph, p::DrawReadGlyph());
  ok &= Save(folder, p::kSaveGlyph, p::DrawSaveGlyph());
  ok &= Save(folder, p::kLoadGlyph, p::DrawLoadGlyph());
  ok &= Save(folder, p::kApplicationIcon, p::DrawApplicationIcon());
  return ok ? 0 : 1;
}
