#include "TolmoShell/Views/ShellSidebarList.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/ShellColumnFactory.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolmo {

ShellSidebarList::ShellSidebarList(ShellSidebarPlace place, ShellState& state,
                                   const ShellColumnFactory& factory, QWidget* parent)
    : QWidget(parent), place_(place), state_(state), factory_(factory),
      changes_(new ChangeBridge(state.changes(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(changes_, &ChangeBridge::changed, this, &ShellSidebarList::showingsChanged);
    build();
}

ShellSidebarList::~ShellSidebarList() = default;

void ShellSidebarList::showingsChanged() {
    if (state_.showings(place_) != builtFor_)
        build();
}

void ShellSidebarList::build() {
    builtFor_ = state_.showings(place_);
    rows_.reset();
    tracker_.reset();
    delete view_.widget;
    view_ = factory_.sidebarList(place_.content);
    layout()->addWidget(view_.widget);
    if (!view_.rows)
        return;
    rows_ = std::make_unique<ItemViewRows>(*view_.rows, view_.identify);
    tracker_ = std::make_unique<SidebarTopRow>(place_, state_);
    auto* rows = view_.rows;
    connect(rows->verticalScrollBar(), &QScrollBar::valueChanged, this, &ShellSidebarList::follow);
    connect(rows->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ShellSidebarList::follow);
    follow();
}

void ShellSidebarList::follow() {
    if (!tracker_)
        return;
    auto* rows = view_.rows;
    const bool hasRows = rows->model() && rows->model()->rowCount() > 0 && rows->viewport()->height() > 0;
    const SidebarTopRow::Geometry geometry{double(rows->verticalScrollBar()->value()), hasRows};
    if (auto snap = tracker_->geometryChanged(geometry))
        snap->scroll(*rows_, RowAnchor::top);
    tracker_->framesChanged(rows_->frames());
}

} // namespace tolmo
