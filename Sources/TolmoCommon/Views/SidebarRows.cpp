/*
 * Tracks sidebar rows by identity for two kinds of list, widgets in a scroll area and rows of an
 * item view. Both kinds walk their rows depth first and hand each identified row to a callback,
 * which either reports the row's frame or remembers the row to scroll to. Widget rows carry their
 * identity in a child object, while item view rows are identified by calling a function on each
 * model index. Nothing is cached between calls, so each call sees the rows as they stand.
 */
#include "TolmoCommon/Views/SidebarRows.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <functional>

namespace tolmo {
namespace {

// The mark a row carries: a child object, so it goes with the row.
class RowMark final : public QObject {
public:
    RowMark(SidebarRowID identity, QWidget& row) : QObject(&row), identity(std::move(identity)) {}
    SidebarRowID identity;
};

// Looks at direct children alone, so an outer row is not mistaken for a marked row nested in it.
// RowMark has no Q_OBJECT macro, hence dynamic_cast rather than qobject_cast.
RowMark* markOf(const QWidget& row) {
    for (QObject* child : row.children())
        if (auto* mark = dynamic_cast<RowMark*>(child))
            return mark;
    return nullptr;
}

// Every marked row under `widget`, in the order of the tree (a row before the rows inside it).
void visitRows(QWidget& widget, const std::function<void(QWidget&, const SidebarRowID&)>& visit) {
    if (auto* mark = markOf(widget))
        visit(widget, mark->identity);
    for (QObject* child : widget.children())
        if (child->isWidgetType())
            visitRows(*static_cast<QWidget*>(child), visit);
}

} // namespace

void SidebarRows::mark(QWidget& row, SidebarRowID identity) {
    // A row keeps a single mark: markOf stops at the first it finds, so a second one would go
    // unseen.
    if (auto* mark = markOf(row))
        mark->identity = std::move(identity);
    else
        new RowMark(std::move(identity), row);
}

std::optional<SidebarRowID> SidebarRows::identity(const QWidget& row) {
    if (auto* mark = markOf(row))
        return mark->identity;
    return std::nullopt;
}

SidebarRowFrames SidebarRows::frames(const QScrollArea& area) {
    SidebarRowFrames frames;
    QWidget* content = area.widget();
    if (!content)
        return frames;
    QWidget* viewport = area.viewport();
    visitRows(*content, [&](QWidget& row, const SidebarRowID& identity) {
        // mapTo needs an ancestor, which the viewport is to the content. With the content scrolled
        // by 120, a row at 100 in it reports a top of -20.
        QPoint topLeft = row.mapTo(viewport, QPoint(0, 0));
        frames.report(identity, Rect{double(topLeft.x()), double(topLeft.y()), double(row.width()),
                                     double(row.height())});
    });
    return frames;
}

void ScrollAreaRows::scrollTo(const SidebarRowID& row, RowAnchor anchor) {
    QWidget* content = area_.widget();
    if (!content)
        return;
    QWidget* found = nullptr;
    visitRows(*content, [&](QWidget& candidate, const SidebarRowID& identity) {
        if (identity == row)
            found = &candidate;
    });
    if (!found)
        return;
    // Measured in the content, not the viewport, so the result doesn't depend on the current
    // scroll position.
    int top = found->mapTo(content, QPoint(0, 0)).y();
    int visible = area_.viewport()->height();
    int offset = 0;
    // For a row at 500, 40 high, in a viewport of 300: top gives 500, center 500 - 130 = 370,
    // bottom 500 - 260 = 240.
    switch (anchor) {
    case RowAnchor::top:
        offset = top;
        break;
    case RowAnchor::center:
        offset = top - (visible - found->height()) / 2;
        break;
    case RowAnchor::bottom:
        offset = top - (visible - found->height());
        break;
    }
    // The scroll bar clamps the value to its range, so a negative offset for a row near the start
    // ends at the minimum.
    area_.verticalScrollBar()->setValue(offset);
}

// Goes through the model rather than the view, so it also reaches rows in collapsed branches.
// Children are visited even when their parent has no identity.
void ItemViewRows::visit(const QModelIndex& parent,
                         const std::function<void(const QModelIndex&, const SidebarRowID&)>& each) const {
    const QAbstractItemModel* model = view_.model();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QModelIndex index = model->index(row, 0, parent);
        if (auto identity = identify_(index))
            each(index, *identity);
        visit(index, each);
    }
}

SidebarRowFrames ItemViewRows::frames() const {
    SidebarRowFrames frames;
    visit(view_.rootIndex(), [&](const QModelIndex& index, const SidebarRowID& identity) {
        QRect frame = view_.visualRect(index);
        // A row the view doesn't show has no valid rectangle and is left out.
        if (frame.isValid())
            frames.report(identity, Rect{double(frame.x()), double(frame.y()), double(frame.width()),
                                         double(frame.height())});
    });
    return frames;
}

void ItemViewRows::scrollTo(const SidebarRowID& row, RowAnchor anchor) {
    // The walk runs to its end, so the last of several equal identities wins. The index is used at
    // once, since a plain QModelIndex must not be kept across model changes.
    QModelIndex found;
    visit(view_.rootIndex(), [&](const QModelIndex& index, const SidebarRowID& identity) {
        if (identity == row)
            found = index;
    });
    if (!found.isValid())
        return;
    auto hint = anchor == RowAnchor::top      ? QAbstractItemView::PositionAtTop
                : anchor == RowAnchor::center ? QAbstractItemView::PositionAtCenter
                                              : QAbstractItemView::PositionAtBottom;
    view_.scrollTo(found, hint);
}

} // namespace tolmo
