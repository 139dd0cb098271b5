#include "ApplicationKeys.h"

#include "Composition.h"

#include "TolmoShell/DefaultShortcuts.h"

#include <QApplication>
#include <QWidget>

namespace tolmo {

namespace {

// The system shortcut the press is, by its title; none when it is none of them.
std::optional<std::string> systemShortcut(const KeyPress& press) {
    for (const auto& shortcut : DefaultShortcuts::systemShortcuts())
        if (press.reading().selects(shortcut.chord, press.modifiers))
            return shortcut.title;
    return std::nullopt;
}

// Nothing in the window has the focus but the window itself or the root of its content.
bool focusOnWindow(const QWidget* window) {
    const QWidget* focused = window ? window->focusWidget() : nullptr;
    return !focused || focused == window || focused->parentWidget() == window;
}

bool runSystemShortcut(Composition& composition, const std::string& title, const KeyEventFilter::Delivery& delivery) {
    if (title == "Quit tolmo") {
        composition.quits().request(QuitRequests::Source::keyboard);
        return true;
    }
    if (!delivery.window)
        return false;
    if (title == "Close Window") {
        delivery.window->close();
        return true;
    }
    if (title == "Minimise") {
        delivery.window->showMinimized();
        return true;
    }
    if (title == "Hide tolmo") {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->isWindow())
                window->showMinimized();
        return true;
    }
    // Undo in the mail view takes its last move back; in a text field the field undoes its typing.
    if (title == "Undo" && !delivery.textFocused && delivery.target == composition.commands()) {
        auto& undo = composition.viewer()->undoList();
        if (!undo.canUndo())
            return false;
        undo.undo();
        return true;
    }
    return false;
}

} // namespace

KeyEventFilter::Handler ApplicationKeys::handler(Composition& composition) {
    return [&composition](const KeyEventFilter::Delivery& delivery) {
        // Only the press acts; its shortcut override asks nothing, as no menu or button holds a shortcut.
        if (delivery.phase == KeyEventFilter::Phase::judge)
            return false;
        const KeyMonitor::Window window{delivery.target.get(), delivery.textFocused,
                                        focusOnWindow(delivery.window)};
        const auto route = composition.keys().handle(delivery.press, window);
        if (route.step == KeyMonitor::Step::clearFocus && delivery.window && delivery.window->focusWidget())
            delivery.window->focusWidget()->clearFocus();
        if (route.swallowed())
            return true;
        if (auto title = systemShortcut(delivery.press))
            return runSystemShortcut(composition, *title, delivery);
        return false;
    };
}

} // namespace tolmo
