/*
 * Draws sidebar rows with an optional count and an optional new-folder button at the right end,
 * and handles the button's click and tooltip. The button is not a widget: newFolderButton()
 * computes its rectangle anew for painting, clicks and help, so the three agree as long as they
 * all ask it. Which rows have a button, whether it is dimmed and what a click does come from the
 * callbacks given to the constructor.
 */
#include "TolmoMail/Views/SidebarRowDelegate.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace tolmo {
namespace {

constexpr int countSpacing = 6;
constexpr int trailingInset = 8;
constexpr int buttonSpacing = 4;
constexpr double unavailableOpacity = 0.45;
constexpr int rowHeight = 24; // room around the small icons, as a sidebar's rows have
constexpr int rowPadding = 8;
constexpr int titleMargins = 16; // the style's margins around the icon and the title

QFont countFont() {
    return ViewTokens::font(DesignTokens::TypeRole::detail);
}

// The button takes the view's own icon height, so it matches the rows' icons; other widgets get
// the small sidebar size.
int iconExtent(const QWidget& view) {
    const auto* items = qobject_cast<const QAbstractItemView*>(&view);
    return items ? items->iconSize().height()
                 : ViewIcons::size(IconSize::sidebar(SidebarRowSize::small)).height();
}

} // namespace

SidebarRowDelegate::SidebarRowDelegate(NewFolderButton button, QObject* parent)
    : QStyledItemDelegate(parent), button_(std::move(button)) {}

// Includes the gap to the left of the number, and is 0 for a row without a count, so callers can
// subtract it unconditionally.
int SidebarRowDelegate::countWidth(const QModelIndex& index) const {
    const int count = index.data(countRole).toInt();
    return count > 0 ? QFontMetrics(countFont()).horizontalAdvance(QString::number(count)) + countSpacing : 0;
}

QRect SidebarRowDelegate::newFolderButton(const QRect& row, const QModelIndex& index,
                                          const QWidget& view) const {
    // An empty rectangle means that the row has no button; it contains no point, so click and help
    // tests fail by themselves.
    if (!button_.place || !button_.place(index))
        return {};
    const int extent = iconExtent(view);
    const int right = row.right() - trailingInset - countWidth(index);
    // QRect's right edge is inclusive, hence the + 1. With the row ending at 199, a count 14 wide
    // and an extent of 16, right is 199 - 8 - 20 = 171 and the button covers 156 to 171.
    return QRect(right - extent + 1, row.center().y() - extent / 2, extent, extent);
}

// Nothing is returned for a row without a button. A missing reason is passed on as none.
std::optional<QString> SidebarRowDelegate::newFolderHelp(const QModelIndex& index) const {
    const auto place = button_.place ? button_.place(index) : std::nullopt;
    if (!place)
        return std::nullopt;
    const auto reason = button_.unavailableReason ? button_.unavailableReason() : std::nullopt;
    return PlainText::of(SidebarRow::newFolderHelp(*place, reason));
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int count = index.data(countRole).toInt();
    const QRect plus = option.widget ? newFolderButton(option.rect, index, *option.widget) : QRect();
    if ((count <= 0 && plus.isEmpty()) || !option.widget) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem narrowed = option;
    // The title stops before whichever comes first from the left, the button or the count. With
    // the button starting at 156 it ends at 152.
    narrowed.rect.setRight((plus.isEmpty() ? option.rect.right() - trailingInset - countWidth(index)
                                           : plus.left() - buttonSpacing));
    const bool selected = option.state & QStyle::State_Selected;
    // The highlight still spans the whole row.
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    QStyledItemDelegate::paint(painter, narrowed, index);
    painter->save();
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText)
                                 : ViewTokens::colour(DesignTokens::Palette::textSecondary, *option.widget);
    if (count > 0) {
        painter->setFont(countFont());
        painter->setPen(text);
        painter->drawText(option.rect.adjusted(0, 0, -trailingInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(count));
    }
    if (!plus.isEmpty()) {
        // A reason, whatever it says, dims the button; without the callback it is drawn at full
        // strength.
        const bool unavailable = button_.unavailableReason && button_.unavailableReason();
        painter->setOpacity(unavailable ? unavailableOpacity : 1.0);
        ViewIcons::icon(Icon::plus, text).paint(painter, plus);
    }
    painter->restore();
}

// The width the row's title has in a tree: the column less the row's indentation, its icon and the
// margins around them.
int SidebarRowDelegate::titleWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* tree = qobject_cast<const QTreeView*>(option.widget);
    if (!tree)
        return option.rect.width();
    int depth = 1; // the root is decorated too
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    // A child of a top-level row has depth 2: with a column of 220, an indentation of 10 and icons
    // of 16, the title has 220 - 20 - 16 - 16 = 168 pixels.
    return tree->columnWidth(0) - depth * tree->indentation() - tree->iconSize().width() - titleMargins;
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), rowHeight));
    const int lines = index.data(linesRole).toInt();
    const int width = titleWidth(option, index);
    // Only rows whose model data allows more than one line can grow, and only once the column
    // leaves room for a title.
    if (lines > 1 && width > 0) {
        QStyleOptionViewItem text = option;
        // Fills in the row's text and font, which the option passed in need not hold yet.
        initStyleOption(&text, index);
        const QFontMetrics metrics(text.font);
        const int wrapped =
            metrics.boundingRect(QRect(0, 0, width, lines * 1000), Qt::TextWordWrap, text.text).height() /
            std::max(metrics.lineSpacing(), 1);
        // Grows to the lines needed, up to the number allowed. A text 48 high at a line spacing of
        // 16 needs 3 lines; with 2 allowed the row becomes 2 * 16 + 8 = 40 high.
        size.setHeight(
            std::max(size.height(), std::min(wrapped, lines) * metrics.lineSpacing() + rowPadding));
    }
    return size;
}

bool SidebarRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && option.widget && button_.press) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect plus = newFolderButton(option.rect, index, *option.widget);
        if (mouse->button() == Qt::LeftButton && plus.contains(mouse->position().toPoint())) {
            // The place can be dereferenced because a rectangle containing the click exists only
            // where place() gave a value, so place() has to answer the same both times. The reason
            // for being unavailable is not consulted here: press is called for a dimmed button
            // too.
            button_.press(*button_.place(index));
            // Tells the view that the release has been dealt with; releases elsewhere in the row
            // go on to the base class.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SidebarRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && view &&
        newFolderButton(option.rect, index, *view).contains(event->pos())) {
        // Outside the button, or without a help text, the row's ordinary tooltip is left to the
        // base class.
        if (const auto help = newFolderHelp(index)) {
            QToolTip::showText(event->globalPos(), PlainText::toolTip(*help), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tolmo
