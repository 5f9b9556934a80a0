// A value's text drawn as glyphs side by side lands on the very pixels the
// text engine would give it; what it cannot draw so is refused untouched.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <optional>
#include <string>

#include "widgets/PlainLineText.h"

namespace orvexa::widgets {
namespace {

// Lies inside the 160 by 56 image with 4 pixels free on the left and 6 on the other sides, so ink
// that strays out of the rectangle still shows up in a comparison.
constexpr QRect kRect(4, 6, 150, 44);

QImage Blank() {
  QImage image(160, 56, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  return image;
}

// White, crossed by a frame's line where the figures' tops are.
QImage Banded() {
  QImage image = Blank();
  QPainter painter(&image);
  painter.fillRect(0, 10, image.width(), 2, QColor(215, 215, 215));
  painter.fillRect(0, 12, image.width(), 1, QColor(232, 232, 232));
  return image;
}

// Gives the reference image: the same ground, pen and rectangle as in DrawnAsGlyphs, but drawn by
// QPainter::drawText.
QImage DrawnByTextEngine(const QFont& font, Qt::Alignment alignment, const QString& text) {
  QImage image = Banded();
  QPainter painter(&image);
  painter.setPen(QColor(0, 0, 255));
  painter.setFont(font);
  painter.drawText(kRect, static_cast<int>(alignment), text);
  return image;
}

// The image, and whether PlainLineText drew it; told the ground, it may copy
// glyphs from tiles.
std::pair<QImage, bool> DrawnAsGlyphs(PlainLineText& drawer, const QFont& font,
                                      Qt::Alignment alignment, const QString& text,
                                      bool toldTheGround = false) {
  QImage image = Banded();
  // The ground has to be read before any text is drawn, since figures would break up the rows of
  // one colour. It is read even when the drawer is not told of it, which checks that Banded has a
  // ground at all.
  const std::optional<GlyphTiles::Ground> ground = GroundOf(image, image.rect());
  EXPECT_TRUE(ground.has_value());
  QPainter painter(&image);
  painter.setPen(QColor(0, 0, 255));
  const bool drawn = drawer.Draw(painter, kRect, alignment, text, font,
                                 toldTheGround && ground ? &*ground : nullptr);
  return {image, drawn};
}

QFont Font(const char* family, int pixelSize, bool bold) {
  QFont font(family);
  // A size in pixels keeps the glyphs independent of the screen's resolution, which a size in
  // points would not.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

struct FontCase {
  const char* family;
  int pixelSize;
  bool bold;
  bool italic = false;
};

class PlainLineTextTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(PlainLineTextTest, ValuesLandOnThePixelsTheTextEngineGivesThem) {
  const FontCase& row = GetParam();
  QFont font = Font(row.family, row.pixelSize, row.bold);
  font.setItalic(row.italic);
  // QFontInfo tells which font is really used. When the system puts another in its place the row
  // is skipped, as it would no longer test the font it names.
  if (QFontInfo(font).family() != row.family) {
    GTEST_SKIP() << row.family << " is not installed (" << QFontInfo(font).family().toStdString()
                 << " stands in)";
  }
  const QString texts[] = {"0",     "4095", "359.91\u00b0", "2126 /4096",
                           "-12.5", "100%", "+0,5",         "111.11 /4096"};
  const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignTop,
                                      Qt::AlignLeft | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignBottom};
  // One drawer is never told the ground and the other is told it each time. Both live through all
  // texts, alignments and passes, so anything they keep from one call is put to the test by the
  // next.
  PlainLineText drawer;
  PlainLineText tiled;
  // Twice: the second time the tiles come from the cache.
  for (int pass = 0; pass < 2; ++pass) {
    for (const QString& text : texts) {
      for (const Qt::Alignment alignment : alignments) {
        const QImage expected = DrawnByTextEngine(font, alignment, text);
        // A line wider than the rectangle is the text engine's to lay out.
        const bool fits = QFontMetricsF(font).horizontalAdvance(text) <= kRect.width();
        const auto [glyphs, drawn] = DrawnAsGlyphs(drawer, font, alignment, text);
        // Refusing a text that fits is as much a failure as drawing one that does not.
        EXPECT_EQ(drawn, fits) << text.toStdString() << " aligned " << alignment;
        // A refused text leaves no glyphs to compare, so pixels count only when something was
        // drawn.
        EXPECT_TRUE(!drawn || glyphs == expected) << text.toStdString() << " aligned " << alignment;
        const auto [copied, copiedDrawn] = DrawnAsGlyphs(tiled, font, alignment, text, true);
        EXPECT_EQ(copiedDrawn, fits) << text.toStdString() << " aligned " << alignment;
        EXPECT_TRUE(!copiedDrawn || copied == expected)
            << text.toStdString() << " aligned " << alignment << " from tiles";
        // A lone figure has no neighbour whose ink could meet its own.
        if (text.size() == 1) {
          // Holds in the first pass too. For longer texts copying is not demanded, only the right
          // pixels.
          EXPECT_TRUE(tiled.LastCopied()) << text.toStdString() << " aligned " << alignment;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DesignFonts, PlainLineTextTest,
                         ::testing::Values(FontCase{"Liberation Sans Narrow", 27, true},
                                           FontCase{"Liberation Sans Narrow", 35, true},
                                           FontCase{"Liberation Sans Narrow", 19, true},
                                           FontCase{"Liberation Sans", 11, false},
                                           FontCase{"DejaVu Sans", 11, false},
                                           // Slanted, the ink of neighbours meets.
                                           FontCase{"DejaVu Sans", 30, true, true}),
                         [](const ::testing::TestParamInfo<FontCase>& row) {
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces go: "Liberation Sans" at 11 becomes "LiberationSans_11".
                           // Boldness is not part of the name, so two rows that differ in it alone
                           // would clash.
                           std::string name = QString(row.param.family).remove(' ').toStdString();
                           name += "_" + std::to_string(row.param.pixelSize);
                           return row.param.italic ? name + "_italic" : name;
                         });

TEST(PlainLineTextRefusalTest, WhatNeedsTheTextEngineIsRefusedAndNothingDrawn) {
  QFont underlined = Font("Liberation Sans", 11, false);
  underlined.setUnderline(true);
  struct Case {
    QString text;
    Qt::Alignment alignment;
    QFont font;
  };
  // Each row has its own reason to be refused: no text, a space at either end, letters, a line
  // break, justified alignment, an underline, too great a width. A space inside is no reason, as
  // "2126 /4096" is drawn in the tests above.
  const Case cases[] = {
      {"", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {" 12", Qt::AlignRight, Font("Liberation Sans", 11, false)},
      {"12 ", Qt::AlignRight, Font("Liberation Sans", 11, false)},
      {"0.00 Hz", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {"1\n2", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {"12", Qt::AlignJustify, Font("Liberation Sans", 11, false)},
      {"12", Qt::AlignLeft, underlined},
      // Wider than the rectangle by a good five digits with any hinting.
      {"123456789012345678901234567890", Qt::AlignRight, Font("Liberation Sans", 11, false)},
  };
  PlainLineText drawer;
  for (const Case& refused : cases) {
    const auto [image, drawn] =
        DrawnAsGlyphs(drawer, refused.font, refused.alignment, refused.text);
    EXPECT_FALSE(drawn) << refused.text.toStdString();
    // Compared with a fresh ground, so a drawer that gives up halfway and leaves some figures
    // behind fails.
    EXPECT_TRUE(image == Banded()) << refused.text.toStdString();
  }
}

TEST(PlainLineTextColourTest, AFlagTurningTheFiguresRedAndBackDrawsEachColour) {
  const QFont font = Font("Liberation Sans Narrow", 27, true);
  PlainLineText tiled;
  // One drawer serves all three colours. Blue comes back at the end, so tiles kept from the red
  // pass, or kept without regard to colour, would show as wrong pixels.
  for (const QColor ink : {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 0, 255)}) {
    QImage expected = Banded();
    {
      // The painter's scope closes before the image is compared.
      QPainter painter(&expected);
      painter.setPen(ink);
      painter.setFont(font);
      painter.drawText(kRect, Qt::AlignRight | Qt::AlignTop, "2126 /4096");
    }
    QImage copied = Banded();
    const std::optional<GlyphTiles::Ground> ground = GroundOf(copied, copied.rect());
    ASSERT_TRUE(ground.has_value());
    {
      QPainter painter(&copied);
      painter.setPen(ink);
      EXPECT_TRUE(
          tiled.Draw(painter, kRect, Qt::AlignRight | Qt::AlignTop, "2126 /4096", font, &*ground));
    }
    EXPECT_TRUE(copied == expected) << ink.name().toStdString();
  }
}

TEST(GroundTest, TheGroundIsTheLargerPartWhoseRowsAreEachOneColour) {
  QImage image = Banded();
  {
    QPainter painter(&image);
    painter.fillRect(30, 0, 1, 5, Qt::black);   // rows 0-4 are not one colour
    painter.fillRect(80, 40, 1, 2, Qt::black);  // nor rows 40 and 41
  }
  const std::optional<GlyphTiles::Ground> band = GroundOf(image, QRect(0, 0, 160, 50));
  ASSERT_TRUE(band.has_value());
  // Rows 0 to 4 and 40 to 41 are broken, which leaves rows 5 to 39 and 42 to 49. The first part
  // has 35 rows against 8 and is taken.
  EXPECT_EQ(band->area, QRect(0, 5, 160, 35));
  ASSERT_EQ(band->rows.size(), 35);
  EXPECT_EQ(band->rows[0], QColor(Qt::white).rgba());
  // Rows count from the top of the area, not of the image: entry 5 is image row 10 and entry 7 is
  // row 12.
  EXPECT_EQ(band->rows[5], QColor(215, 215, 215).rgba());
  EXPECT_EQ(band->rows[7], QColor(232, 232, 232).rgba());

  // A frame's corner at the left end of its line: every row, right of it.
  image = Banded();
  QPainter(&image).fillRect(0, 10, 3, 3, Qt::black);
  const std::optional<GlyphTiles::Ground> columns = GroundOf(image, QRect(0, 0, 160, 56));
  ASSERT_TRUE(columns.has_value());
  // The corner covers columns 0 to 2 in rows 10 to 12. Whole rows below it would give 160 by 43,
  // or 6880 pixels; all rows right of it give 157 by 56, or 8792, so the columns win.
  EXPECT_EQ(columns->area, QRect(3, 0, 157, 56));
  EXPECT_EQ(columns->rows[10], QColor(215, 215, 215).rgba());
}

}  // namespace
}  // namespace orvexa::widgets
