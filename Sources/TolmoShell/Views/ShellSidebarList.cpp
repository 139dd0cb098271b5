/*
 * Shows one sidebar view from the factory and replaces it whenever the showing count of its place
 * changes. With each view that can scroll comes a new SidebarTopRow, which follow() feeds with the
 * scroll value and the row frames, and which may answer with a scroll to carry out. Scroll bar
 * signals and the viewport's resize and show events are what set follow() going.
 */
#include "TolmoShell/Views/ShellSidebarList.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/ShellColumnFactory.h"

#include <QAbstractScrollArea>
#include <QEvent>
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
    // The state reports other changes too. Only a new count rebuilds, so the list and its scroll
    // position survive the rest.
    if (state_.showings(place_) != builtFor_)
        build();
}

void ShellSidebarList::build() {
    builtFor_ = state_.showings(place_);
    // Dropped before the old view is deleted, so a scroll bar signal sent while that view goes
    // away finds no tracker and follow() returns.
    tracker_.reset();
    if (viewport_)
        viewport_->removeEventFilter(this);
    viewport_ = nullptr;
    delete view_.widget;
    view_ = factory_.sidebarList(place_.content);
    layout()->addWidget(view_.widget);
    if (!view_.area)
        return;
    tracker_ = std::make_unique<SidebarTopRow>(place_, state_);
    auto* bar = view_.area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ShellSidebarList::follow);
    connect(bar, &QScrollBar::rangeChanged, this, &ShellSidebarList::follow);
    // Followed from the list's first real layout: before it, a list scrolls to its own selection in a
    // viewport of no particular size, which says nothing of where the user left it.
    viewport_ = view_.area->viewport();
    viewport_->installEventFilter(this);
}

bool ShellSidebarList::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the viewport does, so the call is queued to run once the
    // new size has been dealt with.
    if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &ShellSidebarList::follow, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ShellSidebarList::follow() {
    if (!tracker_ || !view_.area->isVisible())
        return;
    auto* area = view_.area;
    // A viewport without height counts as having no rows, even when the model has some.
    const bool hasRows = area->viewport()->height() > 0 && view_.hasRows();
    const SidebarTopRow::Geometry geometry{double(area->verticalScrollBar()->value()), hasRows};
    // The scroll comes before the frames are read, so the tracker gets the frames of the restored
    // position. Scrolling can change the bar's value and so enter follow() again from within.
    if (auto snap = tracker_->geometryChanged(geometry))
        snap->scroll(*view_.rows, RowAnchor::top);
    tracker_->framesChanged(view_.frames());
}

} // namespace tolmo
