/*
 * Checks that an OpaqueLabel looks exactly like a QLabel while sparing its parent the repaint.
 * Twins builds the same parent twice in one shown window, a test applies each change to both
 * sides, and ExpectAlike then grabs both from the screen and counts the pixels that differ. The
 * last test counts paint events instead, since equal pixels say nothing of what was painted to get
 * them.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include "widgets/OpaqueLabel.h"

namespace orvexa::widgets {
namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  // The filter sees events before the widget does. A counter made after the window is shown leaves
  // out the first paints.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // False lets the event go on to the widget, which still paints itself.
    return false;
  }
};

// Images of different sizes give -1, which is not 0 either, so a comparison that expects 0 fails
// for them too.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
  }
  return differing;
}

QWidget* WhitePanel(QWidget* window) {
  auto* panel = new QWidget(window);
  // A child widget does not fill its background by itself; without this the white set below would
  // not show. The window owns the panel.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel->setPalette(palette);
  return panel;
}

// Two parents side by side, alike but for their label: a plain one on the
// left, an opaque one on the right. The window is shown, so what is compared
// is what the window system was given.
struct Twins {
  explicit Twins(const std::function<QWidget*(QWidget*)>& makeParent) {
    window.resize(2 * kParentWidth, kParentHeight);
    plainParent = makeParent(&window);
    opaqueParent = makeParent(&window);
    plainParent->setGeometry(0, 0, kParentWidth, kParentHeight);
    opaqueParent->setGeometry(kParentWidth, 0, kParentWidth, kParentHeight);
    plain = new QLabel("2126 /4096", plainParent);
    opaque = new OpaqueLabel("2126 /4096", opaqueParent);
    for (QLabel* label : {plain, opaque}) {
      QFont font = label->font();
      font.setPixelSize(20);
      font.setBold(true);
      label->setFont(font);
      label->setAlignment(Qt::AlignRight | Qt::AlignTop);
      label->setGeometry(4, 14, 130, 30);
    }
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
  }

  // What the window shows of one parent, as the window system has it.
  QImage Shown(const QWidget* parent) {
    // Pending repaints and layout changes are carried out first, or the grab could show the state
    // before the change.
    QCoreApplication::processEvents();
    // Both grabs end up in one format without transparency, so only colours are compared.
    return window.screen()
        ->grabWindow(window.winId(), parent->x(), parent->y(), kParentWidth, kParentHeight)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  void ExpectAlike(const char* when) {
    const QImage plainShown = Shown(plainParent);
    const QImage opaqueShown = Shown(opaqueParent);
    EXPECT_EQ(DifferingPixels(plainShown, opaqueShown), 0) << when;
  }

  static constexpr int kParentWidth = 155;
  static constexpr int kParentHeight = 73;
  QWidget window;
  QWidget* plainParent = nullptr;
  QWidget* opaqueParent = nullptr;
  QLabel* plain = nullptr;
  QLabel* opaque = nullptr;  // an OpaqueLabel
};

struct ParentCase {
  const char* name;
  std::function<QWidget*(QWidget*)> makeParent;
};

class OpaqueLabelLookTest : public ::testing::TestWithParam<ParentCase> {};

TEST_P(OpaqueLabelLookTest, LooksLikeAPlainLabelThroughChangesOfTextParentAndItself) {
  Twins twins(GetParam().makeParent);
  twins.ExpectAlike("first shown");

  for (QLabel* label : {twins.plain, twins.opaque}) {
    label->setText("77 /4096");
    // Paints at once and for the label alone, which is where an opaque label has to supply the
    // background itself.
    label->repaint();
  }
  twins.ExpectAlike("new text");

  // Disabling the parent disables its label as well, so the text colour may change along with the
  // background.
  for (QWidget* parent : {twins.plainParent, twins.opaqueParent}) {
    parent->setEnabled(false);
  }
  twins.ExpectAlike("parent disabled");

  for (QWidget* parent : {twins.plainParent, twins.opaqueParent}) {
    parent->setEnabled(true);
    // A label that kept a copy of its parent's old background would show it here.
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, QColor(200, 230, 200));
    parent->setPalette(palette);
  }
  twins.ExpectAlike("parent's colours changed");

  for (QWidget* parent : {twins.plainParent, twins.opaqueParent}) {
    // The parent shrinks to 125 by 53 while the label still reaches to x = 134, so its right end
    // is cut off. Shown grabs the full 155 by 73 all the same, and so also compares the window
    // area laid bare.
    parent->resize(Twins::kParentWidth - 30, Twins::kParentHeight - 20);
  }
  twins.ExpectAlike("parent made smaller");

  for (QLabel* label : {twins.plain, twins.opaque}) {
    // Both the new place and the ground uncovered at the old one have to match.
    label->move(10, 20);
  }
  twins.ExpectAlike("label moved");
}

INSTANTIATE_TEST_SUITE_P(Parents, OpaqueLabelLookTest,
                         ::testing::Values(ParentCase{"GroupBox",
                                                      [](QWidget* window) -> QWidget* {
                                                        return new QGroupBox(" Relative ", window);
                                                      }},
                                           ParentCase{"ColouredPanel", WhitePanel}),
                         [](const ::testing::TestParamInfo<ParentCase>& row) {
                           return row.param.name;
                         });

TEST(OpaqueLabelTest, ATextBrushOfManyColoursLooksAsOnAPlainLabel) {
  Twins twins(WhitePanel);
  // The gradient runs over the label's 130 pixels, so the colour of a figure depends on where it
  // stands and no single pen colour could stand for the brush.
  QLinearGradient gradient(0, 0, 130, 0);
  gradient.setColorAt(0, Qt::red);
  gradient.setColorAt(1, Qt::blue);
  for (QLabel* label : {twins.plain, twins.opaque}) {
    QPalette palette = label->palette();
    palette.setBrush(QPalette::WindowText, gradient);
    label->setPalette(palette);
    label->setText("2126");
  }
  twins.ExpectAlike("a gradient brush");
}

TEST(OpaqueLabelTest, ARepaintPaintsTheLabelAloneNotTheParentBeneath) {
  Twins twins([](QWidget* window) -> QWidget* { return new QGroupBox(" Relative ", window); });
  PaintCounter plainParent(*twins.plainParent);
  PaintCounter opaqueParent(*twins.opaqueParent);
  PaintCounter opaqueLabel(*twins.opaque);

  // repaint() delivers its paint events before it returns, so the counts are final after the loop
  // without processing events.
  for (QLabel* label : {twins.plain, twins.opaque}) {
    label->setText("1 /4096");
    label->repaint();
  }

  EXPECT_GE(plainParent.paints, 1);  // what a plain label costs
  EXPECT_EQ(opaqueParent.paints, 0);
  EXPECT_EQ(opaqueLabel.paints, 1);
}

}  // namespace
}  // namespace orvexa::widgets
