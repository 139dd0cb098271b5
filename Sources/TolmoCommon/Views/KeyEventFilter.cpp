#include "TolmoCommon/Views/KeyEventFilter.h"

#include "TolmoCommon/Views/KeyEvents.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tolmo {
namespace {

// A key event reaches the filter once for each object it is offered to: the window system's window, the
// focused widget, each parent the widget passes it on to, and inside a web view the objects of its own
// scene, which are no widgets. Only the first widget to get it counts: the focused widget, or the active
// window when nothing has the focus. It is found by its address alone, so no other receiver is touched.
QWidget* firstReceiver(const QObject* receiver) {
    QWidget* first = QApplication::focusWidget();
    if (!first)
        first = QApplication::activeWindow();
    return first == receiver ? first : nullptr;
}

} // namespace

KeyEventFilter::KeyEventFilter(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyEventFilter::~KeyEventFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyEventFilter::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    QWidget* widget = firstReceiver(receiver);
    if (!widget)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    auto press = KeyEvents::press(*keyEvent);
    if (!press)
        return false;
    QWidget* window = widget->window();
    Delivery delivery{*press, event->type() == QEvent::ShortcutOverride ? Phase::judge : Phase::perform,
                      ShortcutTargetAnchor::target(window), KeyEvents::takesText(widget), window};
    if (!handler_(delivery))
        return false;
    event->accept();
    return true;
}

} // namespace tolmo
