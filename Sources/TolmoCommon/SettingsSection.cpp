/*
 * Holds each settings section's id, title and icon in one table, read by info(); the lookup from
 * an id goes through the same table.
 */
#include "TolmoCommon/SettingsSection.h"

namespace tolmo {

namespace {

// Rows follow the enum's order because info() indexes by enumerator value: sync is 2 and takes the
// third row.
constexpr std::array<SettingsSectionInfo, 6> table{{
    {"general", "General", Icon::sliders},
    {"accounts", "Accounts", Icon::user},
    {"sync", "Sync", Icon::sync},
    {"appearance", "Appearance", Icon::moon},
    {"keyboard", "Shortcuts", Icon::keyboard},
    {"about", "About", Icon::help},
}};

} // namespace

const SettingsSectionInfo& info(SettingsSection section) {
    return table[static_cast<std::size_t>(section)];
}

std::optional<SettingsSection> SettingsSections::fromID(std::string_view raw) {
    for (SettingsSection section : listed)
        if (id(section) == raw)
            return section;
    return std::nullopt;
}

SettingsSection SettingsSections::fromStoredID(std::string_view stored) {
    return fromID(stored).value_or(SettingsSection::general);
}

} // namespace tolmo
