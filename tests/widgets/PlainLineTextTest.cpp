// A value's text drawn as glyphs side by side lands on the very pixels the
// text engine would give it; what it cannot draw so is refused untouched.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "widgets/PlainLineText.h"

namespace orvexa::widgets {
namespace {

constexpr QRect kRect(4, 6, 150, 44);

QImage Blank() {
  QImage image(160, 56, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

QImage DrawnByTextEngine(const QFont& font, Qt::Alignment alignment, const QString& text) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setPen(QColor(0, 0, 255));
  painter.setFont(font);
  painter.drawText(kRect, static_cast<int>(alignment), text);
  return image;
}

// The image, and whether PlainLineText drew it.
std::pair<QImage, bool> DrawnAsGlyphs(PlainLineText& drawer, const QFont& font,
                                      Qt::Alignment alignment, const QString& text) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setPen(QColor(0, 0, 255));
  const bool drawn = drawer.Draw(painter, kRect, alignment, text, font);
  return {image, drawn};
}

QFont Font(const char* family, int pixelSize, bool bold) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

struct FontCase {
  const char* family;
  int pixelSize;
  bool bold;
};

class PlainLineTextTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(PlainLineTextTest, ValuesLandOnThePixelsTheTextEngineGivesThem) {
  const FontCase& row = GetParam();
  const QFont font = Font(row.family, row.pixelSize, row.bold);
  if (QFontInfo(font).family() != row.family) {
    GTEST_SKIP() << row.family << " is not installed";
  }
  const QString texts[] = {"0",     "4095", "359.91\u00b0", "2126 /4096",
                           "-12.5", "100%", "+0,5",         "111.11 /4096"};
  const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignTop,
                                      Qt::AlignLeft | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignBottom};
  PlainLineText drawer;
  for (const QString& text : texts) {
    for (const Qt::Alignment alignment : alignments) {
      const auto [glyphs, drawn] = DrawnAsGlyphs(drawer, font, alignment, text);
      const QImage expected = DrawnByTextEngine(font, alignment, text);
      // A line wider than the rectangle is the text engine's to lay out.
      const bool fits = QFontMetricsF(font).horizontalAdvance(text) <= kRect.width();
      EXPECT_EQ(drawn, fits) << text.toStdString() << " aligned " << alignment;
      if (drawn) {
        EXPECT_TRUE(glyphs == expected) << text.toStdString() << " aligned " << alignment;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DesignFonts, PlainLineTextTest,
                         ::testing::Values(FontCase{"Liberation Sans Narrow", 27, true},
                                           FontCase{"Liberation Sans Narrow", 35, true},
                                           FontCase{"Liberation Sans Narrow", 19, true},
                                           FontCase{"Liberation Sans", 11, false},
                                           FontCase{"DejaVu Sans", 11, false}),
                         [](const ::testing::TestParamInfo<FontCase>& row) {
                           return QString("%1_%2")
                               .arg(row.param.family)
                               .arg(row.param.pixelSize)
                               .remove(' ')
                               .toStdString();
                         });

TEST(PlainLineTextRefusalTest, WhatNeedsTheTextEngineIsRefusedAndNothingDrawn) {
  QFont underlined = Font("Liberation Sans", 11, false);
  underlined.setUnderline(true);
  struct Case {
    QString text;
    Qt::Alignment alignment;
    QFont font;
  };
  const Case cases[] = {
      {"", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {" 12", Qt::AlignRight, Font("Liberation Sans", 11, false)},
      {"12 ", Qt::AlignRight, Font("Liberation Sans", 11, false)},
      {"0.00 Hz", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {"1\n2", Qt::AlignLeft, Font("Liberation Sans", 11, false)},
      {"12", Qt::AlignJustify, Font("Liberation Sans", 11, false)},
      {"12", Qt::AlignLeft, underlined},
      {"1234567890123456789012345", Qt::AlignRight, Font("Liberation Sans", 11, false)},
  };
  PlainLineText drawer;
  for (const Case& refused : cases) {
    const auto [image, drawn] =
        DrawnAsGlyphs(drawer, refused.font, refused.alignment, refused.text);
    EXPECT_FALSE(drawn) << refused.text.toStdString();
    EXPECT_TRUE(image == Blank()) << refused.text.toStdString();
  }
}

}  // namespace
}  // namespace orvexa::widgets
