#include "TolmoCommon/Views/KeyEventFilter.h"

#include "TolmoCommon/Views/KeyEvents.h"
#include "TolmoCommon/Views/ShortcutTargetAnchor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tolmo {
namespace {

// A key event reaches the filter once for each object it is offered to: the window system's window, the
// focused widget, then each parent the widget passes it on to. Only the first widget to get it counts:
// the focused widget, or the window when nothing in it has the focus.
bool isFirstReceiver(const QWidget& widget) {
    const QWidget* focused = QApplication::focusWidget();
    return &widget == (focused ? focused : widget.window());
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
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !isFirstReceiver(*widget))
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
