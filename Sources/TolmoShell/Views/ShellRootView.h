#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tolmo {

class ChangeBridge;
class CommandBarView;
class ConfirmationSheets;
class Confirmations;
class FloatingDismissal;
class FloatingSidebarPanel;
class ShellColumnFactory;
class ShellPlacements;
class ShellSplitView;
class ShortcutTargetAnchor;
class ToastView;
class Toasts;
class WindowCommands;

// The main window's whole content, from the back: the window's shortcut target, the columns, the
// floating sidebar while the shown sidebar floats, the command bar 14 pixels from the top while it is
// open (it takes the keyboard as it opens and gives it back as it closes), the toasts 16 pixels from the
// bottom, and the confirmation questions as window-modal dialogs.
class ShellRootView : public QWidget {
public:
    static constexpr int barTopInset = 14;

    struct Parts {
        std::shared_ptr<WindowCommands> commands;
        const ShellColumnFactory& factory;
        ShellPlacements& placements;
        Toasts& toasts;
        Confirmations& confirmations;
        // Each time the window shows, before the window's commands start: the composition starts its
        // libraries here (each start does nothing after the first).
        std::function<void()> shown;
    };

    explicit ShellRootView(Parts parts, QWidget* parent = nullptr);
    ~ShellRootView() override;

    ShellSplitView& split() const { return *split_; }
    // Null while no sidebar floats.
    FloatingSidebarPanel* floatingPanel() const { return panel_; }
    CommandBarView& commandBar() const { return *bar_; }
    ToastView& toast() const { return *toast_; }
    ConfirmationSheets& confirmations() const { return *sheets_; }
    FloatingDismissal& dismissal() const { return *dismissal_; }

    // The height of the toolbar band over the content: none in a window whose toolbar sits above it.
    static constexpr double toolbarBand = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSidebar();
    void followBar();
    void placeBar();

    Parts parts_;
    ShellSplitView* split_;
    FloatingDismissal* dismissal_;
    FloatingSidebarPanel* panel_ = nullptr;
    CommandBarView* bar_;
    QPointer<QWidget> focusBeforeBar_;
    bool barShown_ = false;
    ToastView* toast_;
    ConfirmationSheets* sheets_;
    ShortcutTargetAnchor* anchor_;
    ChangeBridge* shellChanges_;
    ChangeBridge* commandChanges_;
};

} // namespace tolmo
