#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Kit/SidebarRowID.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoShell/ShellSurface.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolmo {

// The main window's layout state: whether the sidebar is open, whether it always floats, which surfaces
// have their side panel shut, whether settings are shown, whether the user sent the floating sidebar away,
// which sidebar list is on screen, and the content width. The sidebar, overlay and side-panel wishes are
// remembered in the settings ("ui.sidebar.open", "ui.sidebar.overlay", "ui.aside.open.<surface>").
//
// `changes()` is notified after any observed field takes a different value; assigning an equal value
// notifies nobody (the remembered top rows never notify). Main thread only.
class ShellState {
public:
    // Reads the sidebar and overlay wishes, and which of `surfaceIDs` have their side panel shut.
    ShellState(SettingsStore settings, const std::vector<std::string>& surfaceIDs);
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;

    ChangeSignal& changes() { return changes_; }

    // The user's wish to see the sidebar; whether one shows also depends on the surface and the width.
    bool sidebarOpen() const { return sidebarOpen_; }
    // Written to the settings on every call made outside settings, equal or not.
    void setSidebarOpen(bool open);
    bool settingsShown() const { return settingsShown_; }
    bool alwaysOverlay() const { return alwaysOverlay_; }
    // Written to the settings on every call.
    void setAlwaysOverlay(bool overlay);
    const std::set<std::string>& asidesShut() const { return asidesShut_; }
    bool floatingSidebarDismissed() const { return floatingSidebarDismissed_; }
    const std::optional<ShellSidebarPlace>& shownSidebar() const { return shownSidebar_; }
    // How often each place became the shown one: a sidebar list takes it as its identity, so every new
    // showing builds a fresh list.
    int showings(const ShellSidebarPlace& place) const;
    // The row at the top of each content's list when the user last scrolled it.
    std::optional<SidebarRowID> sidebarTopRow(ShellSidebarContent content) const;
    std::optional<double> windowWidth() const { return windowWidth_; }
    void setWindowWidth(std::optional<double> width);

    bool asideWanted(const std::string& surfaceID) const { return !asidesShut_.contains(surfaceID); }
    void toggleAside(const std::string& surfaceID);
    // Clears a dismissal, then opens the sidebar (not remembered while settings show).
    void showSidebar();
    void hideSidebar();
    // Remembers the sidebar wish and opens the sidebar, whose section list settings show; closing puts the
    // wish back. Neither touches the stored wish.
    void openSettings();
    void closeSettings();
    void dismissFloatingSidebar();
    void clearFloatingSidebarDismissal();
    // The list the split view put on screen, or none; a new place counts one more showing.
    void showSidebarList(std::optional<ShellSidebarPlace> place);
    // When the split view installs another surface's columns: nothing is shown, no showing is counted.
    void forgetShownSidebar();
    void keepSidebarTopRow(std::optional<SidebarRowID> row, ShellSidebarContent content);

private:
    void forceSidebarOpen(bool open);
    template <class T> void assign(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        changes_.notify();
    }

    SettingsStore settings_;
    bool sidebarOpen_;
    bool settingsShown_ = false;
    bool alwaysOverlay_;
    std::set<std::string> asidesShut_;
    bool floatingSidebarDismissed_ = false;
    std::optional<ShellSidebarPlace> shownSidebar_;
    std::map<ShellSidebarPlace, int> sidebarShowings_;
    std::map<ShellSidebarContent, SidebarRowID> sidebarTopRows_;
    std::optional<double> windowWidth_;
    bool sidebarBeforeSettings_ = true;
    bool forcingSidebar_ = false;
    ChangeSignal changes_;
};

} // namespace tolmo
