#include "widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "widgets/RadioItemCells.h"

namespace orvexa::widgets {

namespace {

// Room left of the items (past the frame line) and right of them.
constexpr int kLeftMargin = 6;
constexpr int kRightMargin = 4;
// Room below the items, above the bottom frame line.
constexpr int kBottomMargin = 2;

// The gap between indicator and text of items in cells too narrow for the
// style's own gap.
constexpr int kTightLabelSpacing = 2;

// The style of the items of a group whose cells are narrow: a small gap
// between indicator and text, so that each text stays closer to its own
// indicator than to the next item's.
class TightItemStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_RadioButtonLabelSpacing ? std::min(value, kTightLabelSpacing) : value;
  }
};

// A part of an item as its style lays it out, in the group's coordinates.
QRect ItemPart(const QRadioButton& button, QStyle::SubElement part) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(part, &option, &button).translated(button.pos());
}

// Whether some item's text ends as near the next column's indicator as its
// own indicator, or nearer: it would be read as the next item's.
bool TextsCrowdTheNextColumn(const QList<QRadioButton*>& buttons, int rows) {
  for (qsizetype index = 0; index + rows < buttons.size(); ++index) {
    const QRadioButton& button = *buttons[index];
    const QRect text = ItemPart(button, QStyle::SE_RadioButtonContents);
    const int before = text.left() - ItemPart(button, QStyle::SE_RadioButtonIndicator).right();
    const int textEnd = text.left() + button.fontMetrics().horizontalAdvance(button.text());
    const int after =
        ItemPart(*buttons[index + rows], QStyle::SE_RadioButtonIndicator).left() - textEnd;
    if (after <= before) {
      return true;
    }
  }
  return false;
}

// The width an item needs to show its whole text: the indicator, the gap and
// the text. (The button's size hint adds room for a focus frame, which the
// small boxes of the windows cannot spare.)
int NeededWidth(const QRadioButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.rect = QRect(0, 0, QWIDGETSIZE_MAX, button.height());
  const QRect text =
      button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
  return text.left() + button.fontMetrics().horizontalAdvance(button.text()) + 1;
}

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent),
      items_(items),
      columns_(std::max(columns, 1)),
      buttons_(new QButtonGroup(this)) {
  buttons_->setExclusive(true);
  for (int index = 0; index < ItemCount(); ++index) {
    auto* button = new QRadioButton(items_[index], this);
    buttons_->addButton(button, index);
    itemButtons_.append(button);
  }
  connect(buttons_, &QButtonGroup::idToggled, this, &RadioGroup::OnItemToggled);
  ArrangeItems();
}

QRadioButton* RadioGroup::ItemButton(int index) const {
  return index >= 0 && index < ItemCount() ? itemButtons_[index] : nullptr;
}

void RadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= ItemCount()) {
    index = -1;
  }
  if (index == itemIndex_) {
    return;
  }
  const int previous = itemIndex_;
  // Set first, so that the button toggles below are known as our own.
  itemIndex_ = index;
  if (index >= 0) {
    itemButtons_[index]->setChecked(true);
  } else {
    // An exclusive group keeps its checked button; it lets go only while
    // exclusiveness is off.
    buttons_->setExclusive(false);
    itemButtons_[previous]->setChecked(false);
    buttons_->setExclusive(true);
  }
  emit Click();
}

void RadioGroup::OnItemToggled(int index, bool checked) {
  // The user's pick (mouse or keyboard); selections by SetItemIndex have set
  // itemIndex_ already.
  if (checked && index != itemIndex_) {
    itemIndex_ = index;
    emit Click();
  }
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeItems();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    ArrangeItems();
  }
}

void RadioGroup::ArrangeItems() {
  if (ItemCount() == 0) {
    return;
  }
  // The caption sits on the top frame line; the items share what is below.
  const int captionHeight = fontMetrics().height();
  const QRect area(kLeftMargin, captionHeight, width() - kLeftMargin - kRightMargin,
                   height() - captionHeight - kBottomMargin);
  const auto arrange = [&] {
    QList<int> neededWidths;
    for (const QRadioButton* button : itemButtons_) {
      neededWidths.append(NeededWidth(*button));
    }
    const QList<QRect> cells = RadioItemCells(area, columns_, neededWidths);
    for (int index = 0; index < ItemCount(); ++index) {
      itemButtons_[index]->setGeometry(cells[index]);
    }
  };
  const bool tight = tightStyle_ != nullptr && itemButtons_.front()->style() == tightStyle_;
  if (tight) {
    for (QRadioButton* button : itemButtons_) {
      button->setStyle(nullptr);
    }
  }
  arrange();
  const int rows = (ItemCount() + columns_ - 1) / columns_;
  if (TextsCrowdTheNextColumn(itemButtons_, rows)) {
    if (tightStyle_ == nullptr) {
      tightStyle_ = new TightItemStyle;
      tightStyle_->setParent(this);
    }
    for (QRadioButton* button : itemButtons_) {
      button->setStyle(tightStyle_);
    }
    arrange();
  }
}

}  // namespace orvexa::widgets
