/*
 * Stacks the parts of the main window as overlapping children and positions them by hand, without
 * a layout. Changes in the shell state lead to followSidebar(), which creates or deletes the
 * floating panel, and changes in the commands lead to followBar(), which opens or closes the
 * command bar and moves the keyboard focus. A resize places every visible part again. A real
 * showing of the window calls the `shown` callback and then starts the commands.
 */
#include "TolmoShell/Views/ShellRootView.h"

#include "TolmoCommandBar/Views/CommandBarField.h"
#include "TolmoCommandBar/Views/CommandBarView.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"
#include "TolmoShell/ShellState.h"
#include "TolmoShell/Views/ConfirmationDialog.h"
#include "TolmoShell/Views/ConfirmationSheets.h"
#include "TolmoShell/Views/FloatingDismissal.h"
#include "TolmoShell/Views/FloatingSidebarPanel.h"
#include "TolmoShell/Views/ShellSidebarList.h"
#include "TolmoShell/Views/ShellSplitView.h"
#include "TolmoShell/Views/ToastView.h"
#include "TolmoShell/WindowCommands.h"

#include <QApplication>
#include <QEvent>
#include <QShowEvent>

namespace tolmo {

// The initialisers read parts_ and not `parts`, which has been moved from by then. This relies on
// parts_ being declared before the members built from it.
ShellRootView::ShellRootView(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)),
      split_(new ShellSplitView(*parts_.commands, parts_.factory, parts_.placements, this)),
      dismissal_(new FloatingDismissal(
          *this,
          [commands = std::weak_ptr(parts_.commands)] {
              if (auto alive = commands.lock())
                  alive->shell().dismissFloatingSidebar();
          },
          this)),
      bar_(new CommandBarView(parts_.commands->bar(), this)), toast_(new ToastView(parts_.toasts, this)),
      sheets_(new ConfirmationSheets(parts_.confirmations, *this)),
      anchor_(new ShortcutTargetAnchor(parts_.commands, this)),
      shellChanges_(new ChangeBridge(parts_.commands->shell().changes(), this)),
      commandChanges_(new ChangeBridge(parts_.commands->changes(), this)) {
    setMinimumSize(900, 0);
    bar_->hide();
    bar_->installEventFilter(this);
    connect(shellChanges_, &ChangeBridge::changed, this, &ShellRootView::followSidebar);
    connect(commandChanges_, &ChangeBridge::changed, this, &ShellRootView::followBar);
    // The bridges report only later changes, so a sidebar already floating or a bar already open
    // is picked up by these two calls.
    followSidebar();
    followBar();
}

// The panel stops the dismissal's watch as it goes, so it goes first.
ShellRootView::~ShellRootView() {
    delete panel_;
}

void ShellRootView::followSidebar() {
    const auto& shown = parts_.commands->shell().shownSidebar();
    const bool floats = shown && shown->placement == ShellSidebarPlace::Placement::floating;
    // A panel whose place still matches is kept, so unrelated state changes do not rebuild it.
    // Other content, such as calendars after folders, replaces it.
    if (panel_ && (!floats || panel_->list().place() != *shown)) {
        delete panel_;
        panel_ = nullptr;
    }
    if (!floats || panel_)
        return;
    panel_ = new FloatingSidebarPanel(shown->content, parts_.commands->shell(), parts_.factory, *dismissal_,
                                      toolbarBand, this);
    panel_->show();
    // Over the columns, under the command bar and the toasts.
    bar_->raise();
    toast_->raise();
}

void ShellRootView::followBar() {
    const bool open = parts_.commands->isBarOpen();
    // The commands also change for other reasons. Without this test a change while the bar is open
    // would store the bar's own field as the widget to give the focus back to.
    if (open == barShown_)
        return;
    barShown_ = open;
    if (open) {
        // The keyboard comes out of whatever held it (the reading pane's page, say) into the bar.
        focusBeforeBar_ = QApplication::focusWidget();
        placeBar();
        bar_->show();
        bar_->raise();
        bar_->field().setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read before hiding, because hiding a widget takes the focus out of it. If the user has moved
    // the focus elsewhere meanwhile, it stays there. focusBeforeBar_ turns null if its widget has
    // been destroyed.
    const bool barHadFocus = bar_->isAncestorOf(QApplication::focusWidget());
    bar_->hide();
    if (barHadFocus && focusBeforeBar_)
        focusBeforeBar_->setFocus(Qt::OtherFocusReason);
}

void ShellRootView::placeBar() {
    bar_->adjustSize();
    const QSize size = bar_->size();
    // Centres the bar: in a window 900 wide, a bar 600 wide goes to x = 150. Its widget includes
    // the shadow margin, so that is taken off the inset to put the visible edge 14 pixels down.
    bar_->move((width() - size.width()) / 2, barTopInset - CommandBarView::shadowMargin);
}

void ShellRootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    split_->setGeometry(rect());
    if (panel_)
        panel_->place();
    placeBar();
    toast_->place(rect());
}

void ShellRootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window coming back from minimised is no new showing
    if (parts_.shown)
        parts_.shown();
    parts_.commands->start();
}

bool ShellRootView::eventFilter(QObject* watched, QEvent* event) {
    // A layout request means the bar's contents may need another size, so it is measured and
    // centred again. A hidden bar can wait, as followBar() places it before showing it.
    if (watched == bar_ && event->type() == QEvent::LayoutRequest && bar_->isVisible())
        placeBar();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolmo
