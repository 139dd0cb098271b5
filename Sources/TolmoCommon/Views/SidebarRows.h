#pragma once

// The sidebar row kit for Qt lists: each row reports its frame in the list's visible area under its
// identity, and the list scrolls back to a row by its identity. A list of row widgets marks each widget; an
// item view names each model row's identity through a function.

#include "TolmoCommon/Kit/SidebarRowID.h"

#include <QModelIndex>
#include <functional>
#include <optional>

class QAbstractItemView;
class QScrollArea;
class QWidget;

namespace tolmo::SidebarRows {

// Marks `row` (a widget inside a scroll area's content) with its identity; marking it again replaces it.
void mark(QWidget& row, SidebarRowID identity);
std::optional<SidebarRowID> identity(const QWidget& row);

// The frames of the marked rows, in the scroll area's visible area: scrolling moves every row's top. Rows
// are taken in the order of the widget tree, so of two rows with one identity the later counts.
SidebarRowFrames frames(const QScrollArea& area);

} // namespace tolmo::SidebarRows

namespace tolmo {

// A scroll area of marked rows as the list a SidebarRowID scrolls.
class ScrollAreaRows final : public SidebarScroller {
public:
    explicit ScrollAreaRows(QScrollArea& area) : area_(area) {}

    // A row no longer in the list leaves the scroll position as it is.
    void scrollTo(const SidebarRowID& row, RowAnchor anchor) override;

private:
    QScrollArea& area_;
};

// An item view (a tree or list of a model's rows) as a sidebar: `identify` names the identity of a row of
// column 0, or nothing for a row that is not tracked.
class ItemViewRows final : public SidebarScroller {
public:
    using Identify = std::function<std::optional<SidebarRowID>(const QModelIndex&)>;

    ItemViewRows(QAbstractItemView& view, Identify identify) : view_(view), identify_(std::move(identify)) {}

    // The rows on show (a collapsed branch's rows are not), in the view's visible area, in model order.
    SidebarRowFrames frames() const;
    void scrollTo(const SidebarRowID& row, RowAnchor anchor) override;

private:
    void visit(const QModelIndex& parent,
               const std::function<void(const QModelIndex&, const SidebarRowID&)>& each) const;

    QAbstractItemView& view_;
    Identify identify_;
};

} // namespace tolmo
