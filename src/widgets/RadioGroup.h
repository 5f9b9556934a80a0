#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QStyle;

namespace orvexa::widgets {

// A captioned group of radio items laid out in columns, with one selected
// item or none. Click() is raised on every change of the selected index,
// whether the user picked an item or code called SetItemIndex, and never when
// the index stays the same. Handlers that must not act on selections made by
// code have to tell those apart themselves.
//
// Made for fixed layouts: the owner gives the group its exact rectangle and
// the items are arranged inside it with compact margins in the group's font
// (the parent's unless set otherwise). Where the cells are so narrow that a
// text would end as near the next item's indicator as its own, the gap
// between indicator and text is made smaller.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // The caption is shown as given, blanks included.
  RadioGroup(const QString& caption, const QStringList& items, int columns,
             QWidget* parent = nullptr);

  // The selected item, or -1 when none is.
  int ItemIndex() const { return itemIndex_; }
  // Selects the item; -1, or an index that names no item, clears the
  // selection. Raises Click() when the index changes.
  void SetItemIndex(int index);

  const QStringList& Items() const { return items_; }
  int Columns() const { return columns_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  QRadioButton* ItemButton(int index) const;

 signals:
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnItemToggled(int index, bool checked);
  void ArrangeItems();

  QStringList items_;
  int columns_;
  int itemIndex_ = -1;
  QButtonGroup* buttons_;
  QList<QRadioButton*> itemButtons_;
  // The items' style while the cells leave little room beside the texts.
  QStyle* tightStyle_ = nullptr;
};

}  // namespace orvexa::widgets
