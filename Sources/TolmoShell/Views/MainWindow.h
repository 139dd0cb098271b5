#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoShell/ShellLayout.h"
#include "TolmoShell/Views/ShellColumnFactory.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace tolmo {

class Confirmations;
class ShellRootView;
class ShellToolbarView;
class ShortcutRegistry;
class Toasts;
class WindowCommands;

// The one main window: the toolbar over the root view of columns and overlays. It starts 1400 by 900
// (centred) or where it was last, is never smaller than 900 by 560, and reports its width and whether it
// is active to the shell state and the window's commands. Closing it only hides it; the window and all
// it shows live until the process ends.
class MainWindow : public QMainWindow {
public:
    static constexpr int firstWidth = 1400;
    static constexpr int firstHeight = 900;
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 560;

    // What the window shows and acts through; every part outlives the window.
    struct Parts {
        // Holds the shell state and the theme controller too.
        std::shared_ptr<WindowCommands> commands;
        const ShortcutRegistry& shortcuts;
        std::shared_ptr<Toasts> toasts;
        Confirmations& confirmations;
        SettingsStore settings;
        MailColumns mail;
        // Told whenever an account starts or ends a sync (the library's changes), for "Get Mail".
        ChangeSignal* syncChanges = nullptr;
        // Each time the window shows, before its commands start: the composition starts its libraries.
        std::function<void()> shown;
        // After a close has hidden the window (the composition may ask to quit when nothing can bring
        // it back).
        std::function<void()> closed;
        // Whether the frame is saved and restored under "tolmo main window".
        bool remembersFrame = true;
        SurfaceModels others;
    };

    explicit MainWindow(Parts parts);
    ~MainWindow() override;

    ShellRootView& root() const { return *root_; }
    ShellToolbarView& toolbar() const { return *toolbar_; }
    ShellPlacements& placements() { return placements_; }

    // Written at each close and when the window goes; a later run opens where this one was.
    void saveFrame() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restoreFrame();
    void reportWidth();

    Parts parts_;
    ShellPlacements placements_;
    ShellColumnFactory factory_;
    ShellRootView* root_;
    ShellToolbarView* toolbar_;
};

} // namespace tolmo
