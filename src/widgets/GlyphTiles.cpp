#include "widgets/GlyphTiles.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvexa::widgets {

namespace {

// A text that shows a value every 50 ms meets a few dozen glyphs at a few
// dozen positions within a pixel; a font with many more would only fill the
// memory.
constexpr std::size_t kMostTiles = 2048;

// A coordinate as the toolkit places glyphs: in 1/64 pixel steps, the rest
// cut off.
qint64 Steps(qreal coordinate) {
  return static_cast<qint64>(coordinate * 64.0);
}

// The columns of the longest run of one colour in row `y` between `left`
// and `right`.
std::pair<int, int> LongestRun(const QImage& image, int y, int left, int right) {
  const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  std::pair<int, int> longest{left, left};
  for (int start = left; start <= right;) {
    int end = start;
    while (end < right && line[end + 1] == line[start]) {
      ++end;
    }
    if (end - start > longest.second - longest.first) {
      longest = {start, end};
    }
    start = end + 1;
  }
  return longest;
}

GlyphTiles::Ground GroundIn(const QImage& pixels, const QRect& area) {
  GlyphTiles::Ground ground{area, {}};
  for (int y = area.top(); y <= area.bottom(); ++y) {
    ground.rows.push_back(reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[area.left()]);
  }
  return ground;
}

void DrawGlyph(QImage& image, QPointF at, quint32 glyph, const QRawFont& font, QColor ink) {
  QPainter painter(&image);
  painter.setPen(ink);
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes({glyph});
  run.setPositions({QPointF(0.0, 0.0)});
  painter.drawGlyphRun(at, run);
}

}  // namespace

std::optional<GlyphTiles::Ground> GroundOf(const QImage& image, const QRect& area) {
  if (area.isEmpty() || !image.rect().contains(area)) {
    return std::nullopt;
  }
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Every row, between the columns where each row is one colour (a frame's
  // corner at one side of its line across)...
  int left = area.left();
  int right = area.right();
  // ... or the whole width, over the longest band of rows that are one
  // colour across it.
  int bestTop = 0;
  int bestCount = 0;
  int bandTop = area.top();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto [start, end] = LongestRun(pixels, y, area.left(), area.right());
    left = std::max(left, start);
    right = std::min(right, end);
    if (start != area.left() || end != area.right()) {
      bandTop = y + 1;
    } else if (y + 1 - bandTop > bestCount) {
      bestTop = bandTop;
      bestCount = y + 1 - bandTop;
    }
  }
  const QRect allRows(QPoint(left, area.top()), QPoint(right, area.bottom()));
  const QRect wholeWidth(area.left(), bestTop, area.width(), bestCount);
  const auto size = [](const QRect& rect) {
    return rect.isValid() ? rect.width() * rect.height() : 0;
  };
  if (size(allRows) == 0 && size(wholeWidth) == 0) {
    return std::nullopt;
  }
  return GroundIn(pixels, size(allRows) >= size(wholeWidth) ? allRows : wholeWidth);
}

std::size_t GlyphTiles::KeyHash::operator()(const Key& key) const {
  return std::hash<std::uint64_t>()(key.glyphAt ^ (std::uint64_t{key.ink} << 20));
}

void GlyphTiles::Use(const QRawFont& font, QColor ink, const Ground& ground) {
  // A flag that turns the figures red and back finds its tiles kept.
  ink_ = ink;
  if (font == font_ && ground == ground_ && tiles_.size() < kMostTiles) {
    return;
  }
  font_ = font;
  ground_ = ground;
  tiles_.clear();
}

QPoint GlyphTiles::PixelOf(QPointF origin) {
  return {static_cast<int>(Steps(origin.x()) >> 6), static_cast<int>(Steps(origin.y()) >> 6)};
}

const std::optional<GlyphTiles::Tile>& GlyphTiles::Of(quint32 glyph, QPointF origin) {
  const qint64 withinX = Steps(origin.x()) & 63;
  const qint64 withinY = Steps(origin.y()) & 63;
  const int pixelRow = PixelOf(origin).y();
  const Key key{ink_.rgba(), (std::uint64_t{glyph} << 32) |
                                 ((static_cast<std::uint64_t>(pixelRow) & 0xfffff) << 12) |
                                 static_cast<std::uint64_t>(withinX << 6) |
                                 static_cast<std::uint64_t>(withinY)};
  auto found = tiles_.find(key);
  if (found == tiles_.end()) {
    const QPointF withinPixel(static_cast<qreal>(withinX) / 64.0,
                              static_cast<qreal>(withinY) / 64.0);
    found = tiles_.emplace(key, Render(glyph, withinPixel, pixelRow)).first;
  }
  return found->second;
}

std::optional<GlyphTiles::Tile> GlyphTiles::Render(quint32 glyph, QPointF withinPixel,
                                                   int pixelRow) const {
  // Room around the glyph's outline for its blended edges; a glyph whose
  // ink reaches the edge of the room is left to the text engine.
  constexpr int room = 2;
  const QRect area = font_.boundingRect(glyph)
                         .translated(withinPixel)
                         .toAlignedRect()
                         .adjusted(-room, -room, room, room);
  const int firstRow = pixelRow + area.top() - ground_.area.top();
  if (firstRow < 0 || firstRow + area.height() > ground_.rows.size()) {
    return std::nullopt;
  }
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line, line + image.width(), ground_.rows[firstRow + y]);
  }
  // The pixels the glyph touches, with any coverage at all: drawn over
  // nothing, those are the ones that are not left empty.
  QImage touched(area.size(), QImage::Format_ARGB32_Premultiplied);
  touched.fill(Qt::transparent);
  const QPointF at = withinPixel - QPointF(area.topLeft());
  DrawGlyph(image, at, glyph, font_, ink_);
  DrawGlyph(touched, at, glyph, font_, Qt::white);
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* coverage = reinterpret_cast<const QRgb*>(touched.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (coverage[x] != 0) {
        ink |= QRect(x, y, 1, 1);
      } else {
        line[x] = 0;
      }
    }
  }
  if (ink.isNull()) {
    // A blank; an outline that left no ink where it was drawn is left to the
    // text engine.
    if (!font_.boundingRect(glyph).isEmpty()) {
      return std::nullopt;
    }
    return Tile{};
  }
  if (ink.left() == 0 || ink.top() == 0 || ink.right() == image.width() - 1 ||
      ink.bottom() == image.height() - 1) {
    return std::nullopt;
  }
  return Tile{image.copy(ink), area.topLeft() + ink.topLeft()};
}

bool InkMeets(const QImage& first, QPoint firstAt, const QImage& second, QPoint secondAt) {
  const QRect both = QRect(firstAt, first.size()).intersected(QRect(secondAt, second.size()));
  for (int y = both.top(); y <= both.bottom(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y - firstAt.y()));
    const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y - secondAt.y()));
    for (int x = both.left(); x <= both.right(); ++x) {
      if (a[x - firstAt.x()] != 0 && b[x - secondAt.x()] != 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace orvexa::widgets
