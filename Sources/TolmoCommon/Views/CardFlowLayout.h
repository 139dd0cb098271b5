#pragma once

// The settings pages' card flow as a Qt layout: as many equal columns as the width allows, each card in
// the column that is shortest so far, the block centred. The arithmetic is the kit's SettingsCardFlow;
// this only asks the cards for their heights at the column width and places them.

#include "TolmoCommon/Kit/SettingsCardFlow.h"

#include <QLayout>
#include <vector>

namespace tolmo {

class CardFlowLayout : public QLayout {
public:
    CardFlowLayout(SettingsCardFlow flow, QWidget* parent = nullptr);
    // With the settings pages' widths and spacing.
    explicit CardFlowLayout(QWidget* parent = nullptr);
    ~CardFlowLayout() override;

    // Each card's height when offered the column width of `width`, in card order.
    std::vector<double> heights(double width) const;
    SettingsCardFlow::Arrangement arrangement(double width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    SettingsCardFlow flow_;
    std::vector<QLayoutItem*> items_;
};

} // namespace tolmo
