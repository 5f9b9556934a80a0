#include "widgets/PlainLineText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRect>
#include <QVarLengthArray>

namespace orvexa::widgets {

namespace {

bool HasDecorationOrSpacing(const QFont& font) {
  return font.underline() || font.overline() || font.strikeOut() || font.letterSpacing() != 0.0 ||
         font.wordSpacing() != 0.0 || font.capitalization() != QFont::MixedCase;
}

}  // namespace

void PlainLineText::Prepare(const QFont& font) {
  font_ = font;
  prepared_ = true;
  glyphs_.fill(0);
  if (HasDecorationOrSpacing(font)) {
    return;
  }
  raw_ = QRawFont::fromFont(font);
  if (!raw_.isValid()) {
    return;
  }
  // The text engine's advances and kerning, taken once per font: a
  // character it would give another advance (hinting, a glyph from another
  // font) is left to it.
  const QFontMetricsF metrics(font);
  for (std::size_t i = 0; i < kCharacters.size(); ++i) {
    const QString one{QChar(kCharacters[i])};
    const QList<quint32> glyph = raw_.glyphIndexesForString(one);
    if (glyph.size() != 1 || glyph.front() == 0) {
      continue;
    }
    const qreal advance = raw_.advancesForGlyphIndexes(glyph).front().x();
    if (metrics.horizontalAdvance(one) != advance) {
      continue;
    }
    glyphs_[i] = glyph.front();
    advances_[i] = advance;
  }
  for (std::size_t i = 0; i < kCharacters.size(); ++i) {
    for (std::size_t j = 0; j < kCharacters.size(); ++j) {
      const QString pair = QString(QChar(kCharacters[i])) + QChar(kCharacters[j]);
      kerning_[i][j] = metrics.horizontalAdvance(pair) - advances_[i] - advances_[j];
    }
  }
}

bool PlainLineText::Drawable(const QString& text) const {
  // The text engine leaves leading and trailing blanks out of an aligned
  // line's width.
  if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') {
    return false;
  }
  for (const QChar character : text) {
    const std::size_t at = kCharacters.find(character.unicode());
    if (at == std::u16string_view::npos || glyphs_[at] == 0) {
      return false;
    }
  }
  return true;
}

bool PlainLineText::Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment,
                         const QString& text, const QFont& font, const GlyphTiles::Ground* ground) {
  if (!prepared_ || font != font_) {
    Prepare(font);
  }
  if ((alignment & (Qt::AlignJustify | Qt::AlignAbsolute | Qt::AlignBaseline)) != 0 ||
      !Drawable(text)) {
    return false;
  }
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(text.size());
  positions.reserve(text.size());
  qreal width = 0.0;
  std::size_t before = kCharacters.size();
  for (const QChar character : text) {
    const std::size_t at = kCharacters.find(character.unicode());
    if (before != kCharacters.size()) {
      width += kerning_[before][at];
    }
    glyphs.push_back(glyphs_[at]);
    positions.push_back(QPointF(width, 0.0));
    width += advances_[at];
    before = at;
  }
  // The text engine lays out a line wider than the rectangle otherwise.
  if (width > rect.width()) {
    return false;
  }
  // Where the text engine places a single line: its advance against the
  // rectangle's sides, its height (ascent and descent) against its top and
  // bottom, the glyphs on the line's baseline.
  qreal left = rect.x();
  if ((alignment & Qt::AlignRight) != 0) {
    left += rect.width() - width;
  } else if ((alignment & Qt::AlignHCenter) != 0) {
    left += (rect.width() - width) / 2.0;
  }
  const qreal height = raw_.ascent() + raw_.descent();
  qreal top = rect.y();
  if ((alignment & Qt::AlignBottom) != 0) {
    top += rect.height() - height;
  } else if ((alignment & Qt::AlignVCenter) != 0) {
    top += (rect.height() - height) / 2.0;
  }
  const QPointF origin(left, top + raw_.ascent());
  lastCopied_ = ground != nullptr && painter.transform().isIdentity() &&
                DrawTiles(painter, origin, glyphs, positions, *ground);
  if (lastCopied_) {
    return true;
  }
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter.drawGlyphRun(origin, run);
  return true;
}

bool PlainLineText::DrawTiles(QPainter& painter, QPointF origin, const QList<quint32>& glyphs,
                              const QList<QPointF>& positions, const GlyphTiles::Ground& ground) {
  tiles_.Use(raw_, painter.pen().color(), ground);
  struct Placed {
    QRect area;
    const QImage* image;
  };
  QVarLengthArray<Placed, 32> placed;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPointF at = origin + positions[i];
    const std::optional<GlyphTiles::Tile>& tile = tiles_.Of(glyphs[i], at);
    if (!tile) {
      return false;
    }
    if (tile->image.isNull()) {
      continue;
    }
    const QRect area(GlyphTiles::PixelOf(at) + tile->offset, tile->image.size());
    if (!ground.area.contains(area)) {
      return false;
    }
    // Where two glyphs' ink meets, it is blended twice.
    for (const Placed& other : placed) {
      if (other.area.intersects(area) &&
          InkMeets(*other.image, other.area.topLeft(), tile->image, area.topLeft())) {
        return false;
      }
    }
    placed.push_back({area, &tile->image});
  }
  // Opaque where a glyph has ink, transparent elsewhere: copied, not blended.
  for (const Placed& glyph : placed) {
    painter.drawImage(glyph.area.topLeft(), *glyph.image);
  }
  return true;
}

}  // namespace orvexa::widgets
