/*
 * Watches mouse presses through an event filter on the whole application and calls back for those
 * that miss the panel. start() and stop() add and remove the filter, with a flag keeping them
 * paired.
 */
#include "TolmoShell/Views/FloatingDismissal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tolmo {

FloatingDismissal::FloatingDismissal(QWidget& content, std::function<void()> dismiss, QObject* parent)
    : QObject(parent), content_(content), dismiss_(std::move(dismiss)) {}

FloatingDismissal::~FloatingDismissal() {
    stop();
}

void FloatingDismissal::start() {
    if (watching_)
        return;
    qApp->installEventFilter(this);
    watching_ = true;
}

void FloatingDismissal::stop() {
    if (!watching_)
        return;
    qApp->removeEventFilter(this);
    watching_ = false;
}

bool FloatingDismissal::eventFilter(QObject* receiver, QEvent* event) {
    // Qt delivers a press to the native window object as well as to the widget; only the widget's
    // counts.
    if (event->type() != QEvent::MouseButtonPress || !receiver->isWidgetType() || !panelFrame_)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(receiver);
    if (press->button() != Qt::LeftButton || widget->window() != content_.window())
        return false;
    if (widget != &content_ && !content_.isAncestorOf(widget))
        return false; // the toolbar
    // The receiver may be any descendant, so the global position is converted to the coordinates
    // the panel's frame uses.
    const QPoint at = content_.mapFromGlobal(press->globalPosition().toPoint());
    if (!panelFrame_->contains(at))
        dismiss_();
    return false; // the press goes on to what it landed on
}

} // namespace tolmo
