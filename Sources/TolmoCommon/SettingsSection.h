#pragma once

#include "TolmoCommon/Kit/Icon.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

// The sections of the settings surface, in the order its sidebar lists them. The id is what
// "ui.settings.section" stores; the keyboard section is titled "Shortcuts" while its id stays "keyboard".
enum class SettingsSection { general, accounts, sync, appearance, keyboard, about };

struct SettingsSectionInfo {
    std::string_view id;
    std::string_view title;
    Icon icon;
};

const SettingsSectionInfo& info(SettingsSection section);
inline std::string_view id(SettingsSection section) {
    return info(section).id;
}
inline std::string_view title(SettingsSection section) {
    return info(section).title;
}

namespace SettingsSections {
inline constexpr std::array<SettingsSection, 6> listed{SettingsSection::general,  SettingsSection::accounts,
                                                       SettingsSection::sync,     SettingsSection::appearance,
                                                       SettingsSection::keyboard, SettingsSection::about};
// The section whose id is exactly `raw`; none for any other text.
std::optional<SettingsSection> fromID(std::string_view raw);
// What a stored value selects: the section it names, else general (never fails).
SettingsSection fromStoredID(std::string_view stored);
} // namespace SettingsSections

} // namespace tolmo
