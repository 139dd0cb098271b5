#pragma once

#include <QStyledItemDelegate>

namespace tolmo {

// A sidebar row with its count drawn at its right end (nothing for 0), the title cut before it.
class SidebarCountDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int countRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tolmo
