#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoSettings/SettingsNavigator.h"

#include <array>
#include <string>

namespace tolmo {

// What the settings surface shows while it is shown: the selected section (kept across restarts under
// "ui.settings.section"), the open sub-page and the header's texts. Main thread only.
class SettingsModel {
public:
    // Reads the stored section; writes nothing.
    explicit SettingsModel(SettingsStore settings);

    SettingsSection section() const { return section_; }
    SettingsNavigator& navigator() { return navigator_; }
    const SettingsNavigator& navigator() const { return navigator_; }
    static constexpr const auto& sidebarRows() { return SettingsSections::listed; }

    // Closes any sub-page, selects the section and stores it (also when it was selected already).
    void show(SettingsSection section);
    // Closes the open sub-page and answers true; false when there was none to close.
    bool back();

    std::string title() const;
    std::string breadcrumb() const;
    std::string backLabel() const;

    // Told when the section changes; the navigator tells of its page itself.
    ChangeSignal changed;

private:
    SettingsStore settings_;
    SettingsNavigator navigator_;
    SettingsSection section_;
};

} // namespace tolmo
