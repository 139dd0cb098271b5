/*
 * Keeps the selected section and derives the header's texts from it and the open sub-page. `show`
 * and `back` both close that page through the navigator, whose own signal reports it.
 */
#include "TolmoSettings/SettingsModel.h"

#include "TolmoCommon/SettingsKey.h"

namespace tolmo {

SettingsModel::SettingsModel(SettingsStore settings)
    : settings_(std::move(settings)),
      section_(SettingsSections::fromStoredID(settings_.value(SettingsKey::settingsSection))) {}

void SettingsModel::show(SettingsSection section) {
    // Closed before the section changes, so a listener of `changed` does not meet the new section
    // with the old one's page open.
    navigator_.close();
    if (section != section_) {
        section_ = section;
        changed.notify();
    }
    settings_.set(std::string(id(section)), SettingsKey::settingsSection);
}

bool SettingsModel::back() {
    if (!navigator_.page())
        return false;
    navigator_.close();
    return true;
}

std::string SettingsModel::title() const {
    if (const auto& page = navigator_.page())
        return page->title;
    return std::string(tolmo::title(section_));
}

std::string SettingsModel::breadcrumb() const {
    if (navigator_.page())
        return "Settings \u203A " + std::string(tolmo::title(section_));
    return "Settings";
}

std::string SettingsModel::backLabel() const {
    return navigator_.page() ? "Back" : "Done";
}

} // namespace tolmo
