/*
 * Measures each captioned button's text against the room left by its present width and tightens
 * the letter spacing step by step, so widths must be final before the fitting runs.
 */
#include "widgets/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace orvexa::widgets {

namespace {

// Tighter than this would look squeezed; a caption that still does not fit
// is left to be cut.
constexpr int kTightestSpacingPercent = 88;
constexpr int kPushButtonFrame = 4;
constexpr int kIconGap = 4;

}  // namespace

int CaptionRoom(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
    return button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button).width();
  }
  if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
    return button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button).width();
  }
  // Plain arithmetic, not the style, gives the room here: a button 80 pixels wide with a 16-pixel
  // icon leaves 80 - 4 - 16 - 4 = 56.
  int room = button.width() - kPushButtonFrame;
  if (!button.icon().isNull()) {
    room -= button.iconSize().width() + kIconGap;
  }
  return room;
}

void FitCaptionsToWidth(QWidget* root) {
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) {
      continue;
    }
    QFont font = button->font();
    // Tries 100, 98 and so on down to 88; if none fits, setFont is never reached and the button
    // keeps the font it had.
    for (int spacing = 100; spacing >= kTightestSpacingPercent; spacing -= 2) {
      font.setLetterSpacing(QFont::PercentageSpacing, spacing);
      if (QFontMetrics(font).horizontalAdvance(button->text()) <= CaptionRoom(*button)) {
        if (spacing < 100) {
          button->setFont(font);
        }
        break;
      }
    }
  }
}

}  // namespace orvexa::widgets
