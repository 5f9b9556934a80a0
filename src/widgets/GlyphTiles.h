#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QRect>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace orvexa::widgets {

// Glyphs drawn once in one colour over the ground beneath them and kept as
// small images, one per glyph, colour, line and position within a pixel.
// Blending a glyph's edges into the ground costs several thousand
// instructions per glyph; copying the result costs a few hundred. Where no
// pixel has ink of two glyphs, a line of glyphs copied so is, pixel for
// pixel, the line drawn.
class GlyphTiles {
 public:
  // An area whose every row is one colour (a plain background, a frame's
  // line across it).
  struct Ground {
    QRect area;
    QList<QRgb> rows;  // from the area's top down
    bool operator==(const Ground& other) const = default;
  };

  struct Tile {
    // The glyph over its ground where it has any ink, transparent elsewhere;
    // null for a glyph without ink (a blank).
    QImage image;
    QPoint offset;  // of the image from the pixel the glyph's origin lies in
  };

  // The font, ink and ground of the tiles to come; the tiles are forgotten
  // when the font or the ground changed.
  void Use(const QRawFont& font, QColor ink, const Ground& ground);
  // The glyph as drawn with its origin at `origin`, to be copied to
  // PixelOf(origin) + offset; empty where the glyph's surroundings reach
  // beyond the ground's rows.
  const std::optional<Tile>& Of(quint32 glyph, QPointF origin);
  static QPoint PixelOf(QPointF origin);

 private:
  std::optional<Tile> Render(quint32 glyph, QPointF withinPixel, int pixelRow) const;

  QRawFont font_;
  QColor ink_;
  Ground ground_;
  struct Key {
    QRgb ink;
    std::uint64_t glyphAt;  // the glyph, its row and its place within a pixel
    bool operator==(const Key& other) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  std::unordered_map<Key, std::optional<Tile>, KeyHash> tiles_;
};

// Whether a pixel has ink of both tiles, placed at the points given.
bool InkMeets(const QImage& first, QPoint firstAt, const QImage& second, QPoint secondAt);

// The larger of the two parts of `area` of `image` whose rows are each one
// colour: all rows between the columns where they are, or the whole width
// over the longest band of rows that are; empty if there is neither.
std::optional<GlyphTiles::Ground> GroundOf(const QImage& image, const QRect& area);

}  // namespace orvexa::widgets
