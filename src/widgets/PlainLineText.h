#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <Qt>

#include <array>
#include <string_view>

#include "widgets/GlyphTiles.h"

class QPainter;
class QRect;

namespace orvexa::widgets {

// Draws one line of a value's text (digits, signs, a point or comma, a
// degree sign, a slash, a per cent sign, blanks) as the font's glyphs set side
// by side, exactly where QPainter::drawText(rect, alignment, text) puts them.
// The readout labels change their texts every 50 ms, and laying a text out
// through the text engine costs several times drawing its glyphs.
//
// Only what lays out the same without the text engine is drawn: characters
// of the set above that the font has, at the advances and with the kerning
// between two of them that the text engine gives them; one line without
// leading or trailing blanks that fits the rectangle's width; left, right or
// centred, and top, centred or bottom aligned. Anything else is refused and
// the caller draws it the usual way.
class PlainLineText {
 public:
  // False, drawing nothing, when the text needs the text engine. Given the
  // ground beneath the text (in the painter's coordinates), glyphs that lie
  // on it are copied from GlyphTiles where their ink does not meet.
  bool Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
            const QFont& font, const GlyphTiles::Ground* ground = nullptr);
  // Whether the last text drawn was copied from tiles.
  bool LastCopied() const { return lastCopied_; }

 private:
  static constexpr std::u16string_view kCharacters = u"0123456789 ./-+,%\u00b0";

  void Prepare(const QFont& font);
  bool Drawable(const QString& text) const;
  bool DrawTiles(QPainter& painter, QPointF origin, const QList<quint32>& glyphs,
                 const QList<QPointF>& positions, const GlyphTiles::Ground& ground);

  QFont font_;
  bool prepared_ = false;
  QRawFont raw_;
  // Per character of kCharacters: its glyph, or 0 where it cannot be drawn
  // here.
  std::array<quint32, kCharacters.size()> glyphs_{};
  std::array<qreal, kCharacters.size()> advances_{};
  // What the text engine adds to a character's advance when another follows
  // it.
  std::array<std::array<qreal, kCharacters.size()>, kCharacters.size()> kerning_{};
  GlyphTiles tiles_;
  bool lastCopied_ = false;
};

}  // namespace orvexa::widgets
