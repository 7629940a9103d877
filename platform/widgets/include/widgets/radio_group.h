#pragma once

// The platform's radio group: a group box with one radio button per item; ItemIndex is the checked one, −1
// for none.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace qxs::widgets {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit RadioGroup(QWidget *parent = nullptr);

    const QStringList &items() const { return items_; }
    void setItems(const QStringList &items);
    int itemIndex() const;
    void setItemIndex(int index);

private:
    QStringList items_;
    QButtonGroup *buttons_;
};

}  // namespace qxs::widgets
