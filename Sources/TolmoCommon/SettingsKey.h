#pragma once

#include "TolmoCommon/Setting.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo::SettingsKey {

// Ask before a message is deleted.
inline const Setting<bool> mailConfirmDelete{"mail.delete.confirm", true};
// How many months of mail this computer holds; mailCacheEverything keeps all of it.
inline const Setting<std::int64_t> mailCacheMonths{"mail.cache.months", 12};
// Minutes between automatic mail checks; mailSyncManual checks only when asked.
inline const Setting<std::int64_t> mailSyncInterval{"mail.sync.interval", 10};
// The id of the settings section shown last.
inline const Setting<std::string> settingsSection{"ui.settings.section", "general"};
inline const Setting<bool> sidebarOpen{"ui.sidebar.open", true};
// The sidebar always floats over the content.
inline const Setting<bool> sidebarOverlay{"ui.sidebar.overlay", false};
// The account whose mail the list shows; absent: all accounts.
inline const Setting<std::optional<std::int64_t>> mailListAccount{"mail.list.account", std::nullopt};
// The accounts and folders expanded in the sidebar.
inline const Setting<std::string> sidebarOpenAccounts{"ui.sidebar.accounts.open", ""};
inline const Setting<std::string> sidebarOpenFolders{"ui.sidebar.folders.open", ""};
// The stored name of the chosen appearance (ThemeChoice); absent: follow the system.
inline const Setting<std::optional<std::string>> themeVariant{"ui.theme.variant", std::nullopt};

inline constexpr std::int64_t mailCacheEverything = 0;
inline constexpr std::int64_t mailSyncManual = 0;

// The side panel of the surface `name` is open. The name is appended as it stands.
inline Setting<bool> asideOpen(std::string_view name) {
    return {"ui.aside.open." + std::string(name), true};
}

// The user's chords for the shortcut binding `id`, in the keyboard layer's stored form; absent: the
// binding's default chords are in force.
inline Setting<std::optional<std::string>> shortcut(std::string_view id) {
    return {"shortcut." + std::string(id), std::nullopt};
}

} // namespace tolmo::SettingsKey
