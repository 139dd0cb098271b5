#pragma once

// The desktop's parts when tolmo has windows: the appearance drawn through the window palettes and the
// desktop's colour scheme, and the main window's showing, which the windows made after the composition
// take over.

#include "ApplicationSeams.h"

#include <functional>
#include <memory>

class QGuiApplication;

namespace tolmo {
class TrayIcon;
}

namespace tolmo {

namespace WindowSystem {

// Whether a window system is named: a Qt platform, an X display or a Wayland one. Without one tolmo runs
// headless.
bool available();

// The session manager's commit request (a log-out) takes `quit`.
void answerSessionManager(QGuiApplication& application, std::function<void()> quit);

} // namespace WindowSystem

// Made inside the running QApplication, it outlives the composition that holds its parts.
class WindowedDesktop {
public:
    WindowedDesktop();
    ~WindowedDesktop();
    WindowedDesktop(const WindowedDesktop&) = delete;
    WindowedDesktop& operator=(const WindowedDesktop&) = delete;

    DesktopParts parts() const;
    // What showing the main window does from now on; until then it only logs.
    void setShowMainWindow(std::function<void()> show);
    // The unread badge shows on `tray` too, from now on; null: no more.
    void attachTray(TrayIcon* tray);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tolmo
