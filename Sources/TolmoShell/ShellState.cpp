/*
 * Holds the window's layout wishes in memory, seeds them from the settings and writes user changes
 * back. Setters go through assign, which notifies only on a real change, except where a count or a
 * set has to be updated along with it. While settings are shown, sidebar changes made by
 * showSidebar and hideSidebar take a forced path that leaves the stored wish alone.
 */
#include "TolmoShell/ShellState.h"

#include "TolmoCommon/SettingsKey.h"

namespace tolmo {

ShellState::ShellState(SettingsStore settings, const std::vector<std::string>& surfaceIDs)
    : settings_(std::move(settings)), sidebarOpen_(settings_.value(SettingsKey::sidebarOpen)),
      alwaysOverlay_(settings_.value(SettingsKey::sidebarOverlay)) {
    // Only surfaces stored as not open enter the set, so an id missing from surfaceIDs counts as
    // wanted.
    for (const auto& id : surfaceIDs)
        if (!settings_.value(SettingsKey::asideOpen(id)))
            asidesShut_.insert(id);
}

void ShellState::setSidebarOpen(bool open) {
    if (!forcingSidebar_)
        settings_.set(open, SettingsKey::sidebarOpen);
    assign(sidebarOpen_, open);
}

void ShellState::setAlwaysOverlay(bool overlay) {
    settings_.set(overlay, SettingsKey::sidebarOverlay);
    assign(alwaysOverlay_, overlay);
}

int ShellState::showings(const ShellSidebarPlace& place) const {
    auto found = sidebarShowings_.find(place);
    return found == sidebarShowings_.end() ? 0 : found->second;
}

std::optional<SidebarRowID> ShellState::sidebarTopRow(ShellSidebarContent content) const {
    auto found = sidebarTopRows_.find(content);
    if (found == sidebarTopRows_.end())
        return std::nullopt;
    return found->second;
}

void ShellState::setWindowWidth(std::optional<double> width) {
    assign(windowWidth_, width);
}

void ShellState::toggleAside(const std::string& surfaceID) {
    // Edited as a copy because assign compares with the field: changing the field in place would
    // make both equal and notify nobody.
    auto shut = asidesShut_;
    // erase returns how many it removed: 1 means the panel was shut and now opens, 0 means it was
    // open and now shuts.
    const bool nowShut = !shut.erase(surfaceID);
    if (nowShut)
        shut.insert(surfaceID);
    assign(asidesShut_, std::move(shut));
    settings_.set(!nowShut, SettingsKey::asideOpen(surfaceID));
}

void ShellState::forceSidebarOpen(bool open) {
    forcingSidebar_ = true;
    setSidebarOpen(open);
    forcingSidebar_ = false;
}

void ShellState::showSidebar() {
    assign(floatingSidebarDismissed_, false);
    if (settingsShown_)
        forceSidebarOpen(true);
    else
        setSidebarOpen(true);
}

void ShellState::hideSidebar() {
    if (settingsShown_)
        forceSidebarOpen(false);
    else
        setSidebarOpen(false);
}

void ShellState::openSettings() {
    // A second call would save the forced open state over the wish that closeSettings has to put
    // back.
    if (settingsShown_)
        return;
    sidebarBeforeSettings_ = sidebarOpen_;
    forceSidebarOpen(true);
    assign(settingsShown_, true);
}

void ShellState::closeSettings() {
    if (!settingsShown_)
        return;
    assign(settingsShown_, false);
    forceSidebarOpen(sidebarBeforeSettings_);
}

void ShellState::dismissFloatingSidebar() {
    assign(floatingSidebarDismissed_, true);
}

void ShellState::clearFloatingSidebarDismissal() {
    assign(floatingSidebarDismissed_, false);
}

void ShellState::showSidebarList(std::optional<ShellSidebarPlace> place) {
    if (place == shownSidebar_)
        return;
    // Set directly rather than through assign, so that the count is already raised when listeners
    // are notified and ask for showings.
    shownSidebar_ = place;
    if (place)
        ++sidebarShowings_[*place];
    changes_.notify();
}

void ShellState::forgetShownSidebar() {
    assign(shownSidebar_, std::optional<ShellSidebarPlace>());
}

void ShellState::keepSidebarTopRow(std::optional<SidebarRowID> row, ShellSidebarContent content) {
    if (row)
        sidebarTopRows_.insert_or_assign(content, *row);
    else
        sidebarTopRows_.erase(content);
}

} // namespace tolmo
