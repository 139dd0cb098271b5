/*
 * Keeps one splitter per surface id in a stacked widget, built when the surface is first shown and
 * reused afterwards. Changes in the commands or the shell state are reduced to a snapshot, and
 * only a snapshot that differs leads to apply(). That installs the surface, arranges it for the
 * window width, publishes the placements and the shown sidebar, and then shows or hides the side
 * columns. The list's divider gets its starting position once per surface, and a grip laid over
 * the splitter makes the thin divider easier to grab.
 */
#include "TolmoShell/Views/ShellSplitView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/ShellColumnCard.h"
#include "TolmoShell/Views/ShellColumnFactory.h"
#include "TolmoShell/Views/ShellSidebarList.h"
#include "TolmoShell/WindowCommands.h"

#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>

namespace tolmo {

namespace {

// Exposes the divider move to the grip over it.
class ShellSplitter final : public QSplitter {
public:
    // Panes stop at their minimum width instead of collapsing, and they resize while the divider
    // is being dragged.
    ShellSplitter() : QSplitter(Qt::Horizontal) {
        setChildrenCollapsible(false);
        setHandleWidth(1);
        setOpaqueResize(true);
    }
    using QSplitter::moveSplitter;
};

// The grab area of the divider after the content list: it starts at the divider and reaches over the
// next column, which draws no divider of its own. It lies over the installed surface's splitter, beside
// it rather than in it (a splitter makes every child widget a pane).
class DividerGrip final : public QWidget {
public:
    explicit DividerGrip(QWidget* parent) : QWidget(parent) {
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

    // The divider before the splitter's pane `index`, or none.
    void follow(ShellSplitter* splitter, int index) {
        // Lets go of the previous surface's splitter first, otherwise its layout events and drags
        // would keep moving the grip.
        if (splitter_) {
            splitter_->removeEventFilter(this);
            disconnect(splitter_, nullptr, this, nullptr);
        }
        splitter_ = splitter;
        index_ = index;
        if (splitter_) {
            splitter_->installEventFilter(this);
            connect(splitter_, &QSplitter::splitterMoved, this, &DividerGrip::place);
        }
        place();
    }

    void place() {
        // For an index with no pane, such as the -1 passed for a surface without a list,
        // QSplitter::handle() returns null and the grip hides.
        auto* handle = splitter_ ? splitter_->handle(index_) : nullptr;
        if (!handle || handle->isHidden()) {
            hide();
            return;
        }
        // The divider is drawn right after the pane before it; Qt widens the handle's own area both ways.
        const QWidget* before = splitter_->widget(index_ - 1);
        // QRect::right() is the last pixel inside the pane, hence the + 1: a pane 300 wide at x =
        // 0 ends at 299, and the grip starts at 300.
        const QPoint at = splitter_->mapTo(parentWidget(), QPoint(before->geometry().right() + 1, 0));
        setGeometry(at.x(), at.y(), ShellSplitView::grabWidth, splitter_->height());
        show();
        raise();
    }

protected:
    // The grip follows its divider: after a drag at once, after the splitter lays its panes out again
    // (it does so after its own resize and its children's showing and hiding, which pass here first).
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            QMetaObject::invokeMethod(this, &DividerGrip::place, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Remembers where inside the grip the press landed, so that the divider does not jump to
        // the cursor at the first move.
        grabbedAt_ = event->position().toPoint().x();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || !splitter_)
            return;
        // The splitter is the grip's sibling: their common parent maps between them.
        const QPoint inParent = mapToParent(event->position().toPoint());
        // With the grip held at 3 and the cursor at 320 in the splitter, the divider is asked to
        // go to 317.
        const int x = splitter_->mapFrom(parentWidget(), inParent).x() - grabbedAt_;
        // The splitter keeps the panes within their width limits, so the divider may stop short of
        // x. The grip is then placed by where the divider really is.
        splitter_->moveSplitter(x, index_);
        place();
    }

private:
    // Turns null by itself if the splitter is destroyed, which place() and mouseMoveEvent() check
    // for.
    QPointer<ShellSplitter> splitter_;
    int index_ = 0;
    int grabbedAt_ = 0;
};

} // namespace

ShellSplitView::ShellSplitView(WindowCommands& commands, const ShellColumnFactory& factory,
                               ShellPlacements& placements, QWidget* parent)
    : QStackedWidget(parent), commands_(commands), factory_(factory), placements_(placements),
      commandChanges_(new ChangeBridge(commands.changes(), this)),
      shellChanges_(new ChangeBridge(commands.shell().changes(), this)), grip_(new DividerGrip(this)) {
    connect(commandChanges_, &ChangeBridge::changed, this, &ShellSplitView::stateChanged);
    connect(shellChanges_, &ChangeBridge::changed, this, &ShellSplitView::stateChanged);
    // The bridges report only later changes, so the first layout is asked for here.
    stateChanged();
}

// The snapshot of what the layout depends on. A further input read by apply() has to be added here
// too, or a change in it alone would not cause a new layout.
ShellSplitView::Observed ShellSplitView::observed() const {
    const auto& shell = commands_.shell();
    return {commands_.activeSurface(),        shell.sidebarOpen(), shell.alwaysOverlay(), shell.asidesShut(),
            shell.floatingSidebarDismissed(), shell.windowWidth()};
}

void ShellSplitView::stateChanged() {
    auto now = observed();
    if (last_ == now)
        return;
    // Stored before apply() runs, so a change made during the layout is compared with the state
    // that is being laid out.
    last_ = std::move(now);
    apply();
}

std::string ShellSplitView::surfaceKey() const {
    return commands_.activeSurface().surface().id;
}

void ShellSplitView::apply() {
    // The layout changes the shell state it reads (the shown list, a forgotten dismissal): a change it
    // causes is laid out once it has finished.
    if (applying_) {
        // Leaves only a note for the outer call, whose loop then runs once more and reads the
        // state anew. Several such notes in one pass lead to a single repeat.
        pending_ = true;
        return;
    }
    applying_ = true;
    do {
        pending_ = false;
        install();
        auto& shell = commands_.shell();
        const auto width = shell.windowWidth();
        const ItemSet* set = installedSet();
        // The surface is installed even without a width, but it cannot be arranged yet. The width
        // is part of the snapshot, so its first value counts as a change.
        if (!width || !set)
            break;
        const auto active = commands_.activeSurface();
        const auto arrangement = ShellLayout::arrange(active, *width, shell);
        // A dismissal lasts only while the sidebar overlays. Clearing it here lets the sidebar
        // float again the next time the window becomes too narrow for it.
        if (!arrangement.sidebarOverlays() && shell.floatingSidebarDismissed())
            shell.clearFloatingSidebarDismissal();
        placements_.setPlacements(ShellLayout::place(active.surface().regions, arrangement));

        // Stays empty when the surface has no sidebar, or when an overlaying one is dismissed. An
        // open overlaying sidebar gives a floating place, and one beside the columns a docked
        // place.
        std::optional<ShellSidebarPlace> shown;
        if (set->sidebarContent) {
            if (arrangement.sidebarOpen && arrangement.sidebarOverlays()) {
                if (!shell.floatingSidebarDismissed())
                    shown = ShellSidebarPlace{*set->sidebarContent, ShellSidebarPlace::Placement::floating};
            } else if (arrangement.sidebarBeside()) {
                shown = ShellSidebarPlace{*set->sidebarContent, ShellSidebarPlace::Placement::docked};
            }
        }
        shell.showSidebarList(shown);

        // Only the docked list is a pane of the splitter. A floating one is drawn by ShellRootView
        // from the place reported above.
        if (set->sidebar)
            set->sidebar->setVisible(arrangement.sidebarBeside());
        if (set->inspector)
            set->inspector->setVisible(arrangement.showsAside());
        // Comes after the visibility changes, because the position depends on whether the pane
        // before the list is hidden.
        positionList();
        placeGrip();
    } while (pending_);
    applying_ = false;
}

// Builds the panes in the order ShellItems gives them, which is also their order on screen, and
// records those that later steps have to find again.
ShellSplitView::ItemSet ShellSplitView::makeItems(const ActiveSurface& surface) {
    ItemSet set;
    auto* splitter = new ShellSplitter;
    set.splitter = splitter;
    bool listBefore = false;
    for (const auto& item : ShellItems::items(surface)) {
        QWidget* column = nullptr;
        if (item.kind == ShellItem::Kind::sidebar) {
            const ShellSidebarPlace place{*item.sidebar, ShellSidebarPlace::Placement::docked};
            set.sidebar = new ShellSidebarList(place, commands_.shell(), factory_);
            set.sidebar->setFixedWidth(sidebarColumn);
            set.sidebarContent = item.sidebar;
            column = set.sidebar;
        } else {
            column = new ShellColumnCard(factory_.column(*item.content), *item.content, placements_);
            // Stores the card around the view and not the view itself, so column() hands out the
            // card.
            set.columns[*item.content] = column;
            switch (item.kind) {
            case ShellItem::Kind::contentList:
                column->setMinimumWidth(listMinimum);
                column->setMaximumWidth(listMaximum);
                set.list = column;
                listBefore = true;
                break;
            case ShellItem::Kind::detail:
                // The minimum applies only if a list came earlier in the loop. A detail without a
                // list before it has no such limit.
                if (listBefore)
                    column->setMinimumWidth(detailMinimum);
                break;
            case ShellItem::Kind::inspector:
                column->setFixedWidth(inspectorColumn);
                set.inspector = column;
                break;
            case ShellItem::Kind::sidebar:
                break;
            }
        }
        splitter->addWidget(column);
        // The detail takes what the window gains; the others keep their widths.
        splitter->setStretchFactor(splitter->count() - 1, item.kind == ShellItem::Kind::detail ? 1 : 0);
    }
    // Adding the splitter to the stack also makes the stack its parent and owner.
    addWidget(splitter);
    return set;
}

void ShellSplitView::install() {
    const auto key = surfaceKey();
    // Only the id counts. An active surface that differs in something else but has the same id
    // keeps the panes it was first built with.
    if (installed_ == key)
        return;
    auto& shell = commands_.shell();
    // The shown sidebar belongs to the surface being left. apply() reports the one of the new
    // surface later in the same pass, once a width is known.
    if (shell.shownSidebar())
        shell.forgetShownSidebar();
    auto found = itemSets_.find(key);
    if (found == itemSets_.end())
        found = itemSets_.emplace(key, makeItems(commands_.activeSurface())).first;
    setCurrentWidget(found->second.splitter);
    installed_ = key;
    const auto& set = found->second;
    // A splitter's handle i lies before pane i, so the divider after the list has the index of the
    // next pane: with sidebar 0, list 1 and detail 2, the grip follows handle 2. The casts hold
    // because makeItems() creates only ShellSplitter objects and grip_ is made as a DividerGrip.
    static_cast<DividerGrip*>(grip_)->follow(static_cast<ShellSplitter*>(set.splitter),
                                             set.list ? set.splitter->indexOf(set.list) + 1 : -1);
}

const ShellSplitView::ItemSet* ShellSplitView::installedSet() const {
    if (!installed_)
        return nullptr;
    const auto found = itemSets_.find(*installed_);
    return found == itemSets_.end() ? nullptr : &found->second;
}

void ShellSplitView::positionList() {
    const ItemSet* set = installedSet();
    // Waits until the view is visible and has a width, and does not mark the surface before that.
    // Once marked it is left alone, so a divider the user has dragged stays put when the surface
    // returns.
    if (!set || !set->list || positioned_.contains(*installed_) || !isVisible() || width() <= 0)
        return;
    positioned_.insert(*installed_);
    auto* splitter = set->splitter;
    const int index = splitter->indexOf(set->list);
    // The left edge of the list: after a visible pane 240 wide at x = 0 it is 239 + 1 + 1 = 241,
    // counting the one-pixel handle. A hidden pane takes no room, so the list then starts at 0.
    const int before = index > 0 && !splitter->widget(index - 1)->isHidden()
                           ? splitter->widget(index - 1)->geometry().right() + 1 + splitter->handleWidth()
                           : 0;
    // Moves the divider after the list, which makes the list listStart wide as far as the pane
    // limits allow.
    static_cast<ShellSplitter*>(splitter)->moveSplitter(before + listStart, index + 1);
}

void ShellSplitView::placeGrip() {
    static_cast<DividerGrip*>(grip_)->place();
}

void ShellSplitView::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    positionList();
    placeGrip();
}

void ShellSplitView::showEvent(QShowEvent* event) {
    QStackedWidget::showEvent(event);
    // Layouts that ran before the view was visible skipped the positioning, so it is tried again
    // here.
    positionList();
}

QSplitter* ShellSplitView::splitter() const {
    const ItemSet* set = installedSet();
    return set ? set->splitter : nullptr;
}

ShellSidebarList* ShellSplitView::sidebar() const {
    const ItemSet* set = installedSet();
    return set ? set->sidebar : nullptr;
}

QWidget* ShellSplitView::list() const {
    const ItemSet* set = installedSet();
    return set ? set->list : nullptr;
}

// Searches only the installed surface. A content that belongs to another surface gives null, even
// if its column has already been built.
QWidget* ShellSplitView::column(ShellContent content) const {
    const ItemSet* set = installedSet();
    if (!set)
        return nullptr;
    const auto found = set->columns.find(content);
    return found == set->columns.end() ? nullptr : found->second;
}

// Depends on the surface having a list and not on visibility, so the grip returned may be hidden.
QWidget* ShellSplitView::listGrip() const {
    const ItemSet* set = installedSet();
    return set && set->list ? grip_ : nullptr;
}

} // namespace tolmo
