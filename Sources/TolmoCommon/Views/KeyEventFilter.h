#pragma once

// The one key road of the application: an event filter on the QApplication that hands every key press of
// every window, once, to the shell's handler as a KeyPress, with the shortcut target of the window that
// has the focus and whether text has the focus. Menus and buttons register no shortcuts of their own, so
// nothing else acts on a chord.
//
// Each press comes twice: first as a shortcut override, which the handler only judges (would a binding
// act?); a yes keeps Qt's own shortcuts and mnemonics from taking the key. Then as the key press, which
// the handler performs; a press it acted on is consumed, any other goes on to the focused widget.

#include "TolmoCommon/Keyboard/KeyPress.h"
#include "TolmoCommon/Keyboard/ShortcutTarget.h"

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace tolmo {

class KeyEventFilter : public QObject {
public:
    enum class Phase { judge, perform };

    struct Delivery {
        KeyPress press;
        Phase phase;
        // The target of the focused window; null when the window has none.
        std::shared_ptr<ShortcutTarget> target;
        bool textFocused;
        QWidget* window;
    };
    // Whether the press acted (perform) or would act (judge).
    using Handler = std::function<bool(const Delivery&)>;

    // Installs itself on the running QApplication.
    explicit KeyEventFilter(Handler handler, QObject* parent = nullptr);
    ~KeyEventFilter() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    Handler handler_;
};

} // namespace tolmo
