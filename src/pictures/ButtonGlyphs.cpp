/*
 * Paints button glyphs as strips of square cells, one cell for each state. Each public function
 * gives Strip a list of small drawing functions, which paint in coordinates local to their cell
 * while Strip moves the origin along. The shared shapes set their own pen and brush, so they can
 * be combined in any order within a cell. The order of the list is the order of the images in the
 * strip.
 */
#include "pictures/ButtonGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <vector>

#include "pictures/DrawingHelpers.h"

namespace orvexa::pictures {
namespace {

// The 20-pixel shapes below use fixed coordinates, so a new value here would resize the cell but
// not the drawing in it.
constexpr int kSmall = 20;
constexpr int kToggle = 24;

struct Ink {
  QColor main;
  QColor accent;
};
// Chip takes both colours from one Ink; with the disabled pair they are equal, so its accent dot
// vanishes into the body.
const Ink kNormal{kInk, kAccent};
const Ink kDisabled{kDisabledInk, kDisabledInk};

// Draws each cell of `side` x `side` with its own painter origin.
QImage Strip(int side, const std::vector<std::function<void(QPainter&)>>& cells) {
  // Four toggle cells of 24 give an image of 96 x 24. Cells are not clipped, so a shape that
  // leaves its square would show in the neighbour's.
  QImage image(side * static_cast<int>(cells.size()), side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PrepareSmoothPainter(painter);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Each offset counts from the strip's left edge. Without the restore the moves would add up,
    // and the third 24-pixel cell would start at 72 instead of 48.
    painter.save();
    painter.translate(static_cast<double>(i) * side, 0);
    cells[i](painter);
    painter.restore();
  }
  return image;
}

// The sign swaps the ends and the point of each chevron about its middle line. Pointing down, the
// upper one has its middle at 8.5, its ends at 5.5 and its point at 11.5; pointing up, the last
// two change places.
void DoubleChevron(QPainter& painter, bool pointsDown, const QColor& colour) {
  painter.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const double sign = pointsDown ? 1.0 : -1.0;
  for (double offset : {-3.5, 3.5}) {
    const double y = kToggle / 2.0 + offset;
    QPainterPath chevron;
    chevron.moveTo(6, y - sign * 3);
    chevron.lineTo(12, y + sign * 3);
    chevron.lineTo(18, y - sign * 3);
    painter.drawPath(chevron);
  }
}

// A chip package with pins on both sides, in the lower part of the cell.
void Chip(QPainter& painter, const Ink& ink) {
  // Flat caps end the pins exactly at x = 6 and x = 14, the sides of the body.
  painter.setPen(QPen(ink.main, 1.4, Qt::SolidLine, Qt::FlatCap));
  for (double y : {11.0, 14.0, 17.0}) {
    painter.drawLine(QPointF(3, y), QPointF(6, y));
    painter.drawLine(QPointF(14, y), QPointF(17, y));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink.main);
  painter.drawRoundedRect(QRectF(6, 9, 8, 10), 1.5, 1.5);
  painter.setBrush(ink.accent);
  painter.drawEllipse(QPointF(8.3, 11.3), 0.9, 0.9);
}

// A vertical arrow above the chip: into it (writing) or out of it (reading).
void Arrow(QPainter& painter, const QColor& colour, bool intoChip) {
  painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // `head` is the y of the tip, at the lower end of the shaft for writing and the upper end for
  // reading. The barbs start at 4.5 either way: 7.5 - 3 or 1.5 + 3.
  const double head = intoChip ? 7.5 : 1.5;
  const double turn = intoChip ? -3.0 : 3.0;
  painter.drawLine(QPointF(10, 1.5), QPointF(10, 7.5));
  QPainterPath tip;
  tip.moveTo(7, head + turn);
  tip.lineTo(10, head);
  tip.lineTo(13, head + turn);
  painter.drawPath(tip);
}

// The path stays open at the top, and with no brush it is not filled. The brush stays off
// afterwards, which the arrow tips of SAVE and LOAD rely on.
void Tray(QPainter& painter) {
  QPainterPath tray;
  tray.moveTo(3, 12);
  tray.lineTo(3, 17.5);
  tray.lineTo(17, 17.5);
  tray.lineTo(17, 12);
  painter.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tray);
}

}  // namespace

// The first three cells point down and differ only in colour; the fourth alone points up.
QImage DrawHideToggleGlyph() {
  return Strip(kToggle, {
                            [](QPainter& p) { DoubleChevron(p, true, kInk); },
                            [](QPainter& p) { DoubleChevron(p, true, kDisabledInk); },
                            [](QPainter& p) { DoubleChevron(p, true, kAccentDark); },
                            [](QPainter& p) { DoubleChevron(p, false, kInk); },
                        });
}

QImage DrawProgGlyph() {
  return Strip(kSmall, {
                           [](QPainter& p) {
                             Chip(p, kNormal);
                             Arrow(p, kAccent, true);
                           },
                           [](QPainter& p) {
                             Chip(p, kDisabled);
                             Arrow(p, kDisabledInk, true);
                           },
                       });
}

QImage DrawReadGlyph() {
  return Strip(kSmall, {
                           [](QPainter& p) {
                             Chip(p, kNormal);
                             Arrow(p, kAccent, false);
                           },
                           [](QPainter& p) {
                             Chip(p, kDisabled);
                             Arrow(p, kDisabledInk, false);
                           },
                       });
}

QImage DrawSaveGlyph() {
  return Strip(kSmall, {[](QPainter& p) {
                 Tray(p);
                 // Tray leaves its own ink pen set, so the accent pen has to come after it.
                 p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                 p.drawLine(QPointF(10, 2), QPointF(10, 13));
                 QPainterPath tip;
                 tip.moveTo(6.5, 9.5);
                 tip.lineTo(10, 13);
                 tip.lineTo(13.5, 9.5);
                 p.drawPath(tip);
               }});
}

QImage DrawLoadGlyph() {
  return Strip(kSmall, {[](QPainter& p) {
                 Tray(p);
                 p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                 // The shaft runs upwards out of the tray, from 14 to 2.5, with the barbs 3.5
                 // below the tip; SAVE's runs down into it and stops at 13.
                 p.drawLine(QPointF(10, 14), QPointF(10, 2.5));
                 QPainterPath tip;
                 tip.moveTo(6.5, 6);
                 tip.lineTo(10, 2.5);
                 tip.lineTo(13.5, 6);
                 p.drawPath(tip);
               }});
}

}  // namespace orvexa::pictures
