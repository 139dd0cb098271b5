#pragma once

// The windows of a run with a window system, made from the composition's parts: the tray icon with its
// menu (and the unread badge on it), and the main window as it lands.

#include <memory>

namespace tolmo {

class Composition;
class TrayIcon;
class WindowedDesktop;

class ApplicationWindows {
public:
    // Both outlive it.
    ApplicationWindows(Composition& composition, WindowedDesktop& desktop);
    ~ApplicationWindows();
    ApplicationWindows(const ApplicationWindows&) = delete;
    ApplicationWindows& operator=(const ApplicationWindows&) = delete;

    // Called once at launch, after the theme is applied.
    void show();

    // Whether the tray can bring a hidden main window back.
    bool hasTray() const { return tray_ != nullptr; }

private:
    Composition& composition_;
    WindowedDesktop& desktop_;
    std::unique_ptr<TrayIcon> tray_;
};

} // namespace tolmo
