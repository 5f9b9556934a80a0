/*
 * Checks that a button keeps its parent's font but in bold, and that a strip of images is cut into
 * one icon look for each state.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QWidget>

#include "widgets/GlyphButton.h"

namespace orvexa::widgets {
namespace {

TEST(GlyphButtonTest, TheCaptionIsBoldInTheParentsFont) {
  QWidget window;
  QFont small("Tahoma");
  small.setPixelSize(11);
  window.setFont(small);
  GlyphButton button("PROG", &window);

  EXPECT_TRUE(button.font().bold());
  EXPECT_EQ(button.font().pixelSize(), 11);
  EXPECT_EQ(button.font().family(), "Tahoma");
}

TEST(GlyphButtonTest, TheSecondImageOfTheStripIsTheDisabledLook) {
  QPixmap strip(2 * 16, 16);
  {
    // The inner scope ends the painter before the strip is used. Columns 0 to 15 become the normal
    // look and 16 to 31 the disabled one.
    QPainter painter(&strip);
    painter.fillRect(0, 0, 16, 16, Qt::green);
    painter.fillRect(16, 0, 16, 16, Qt::gray);
  }
  GlyphButton button("READ");
  button.SetGlyph(strip, 2);

  EXPECT_EQ(button.iconSize(), QSize(16, 16));
  const QIcon icon = button.icon();
  EXPECT_EQ(icon.pixmap(16, 16, QIcon::Normal).toImage().pixelColor(8, 8), QColor(Qt::green));
  EXPECT_EQ(icon.pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8), QColor(Qt::gray));
}

}  // namespace
}  // namespace orvexa::widgets
