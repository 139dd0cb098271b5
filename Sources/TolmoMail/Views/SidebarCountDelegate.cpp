/*
 * Draws the standard row in a rectangle cut short at the right, then the count in the space left
 * free.
 */
#include "TolmoMail/Views/SidebarCountDelegate.h"

#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>

namespace tolmo {
namespace {

constexpr int countSpacing = 6;
constexpr int trailingInset = 8;

} // namespace

void SidebarCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const int count = index.data(countRole).toInt();
    // A row without count data reads as 0 and is drawn the standard way.
    if (count <= 0 || !option.widget) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = QString::number(count);
    QFont font = ViewTokens::font(DesignTokens::TypeRole::detail);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    QStyleOptionViewItem narrowed = option;
    // With the row's right edge at 199 and a count 14 pixels wide, the title ends at 199 - 8 - 14
    // - 6 = 171.
    narrowed.rect.setRight(option.rect.right() - trailingInset - width - countSpacing);
    // The highlight still spans the whole row.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    // Comes after the fill, which would otherwise cover the title, and before the count.
    QStyledItemDelegate::paint(painter, narrowed, index);
    painter->save();
    painter->setFont(font);
    painter->setPen(option.state & QStyle::State_Selected
                        ? option.palette.color(QPalette::HighlightedText)
                        : ViewTokens::colour(DesignTokens::Palette::textSecondary, *option.widget));
    painter->drawText(option.rect.adjusted(0, 0, -trailingInset, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace tolmo
