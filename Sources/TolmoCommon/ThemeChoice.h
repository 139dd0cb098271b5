#pragma once

#include "TolmoCommon/Appearance.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

// The appearance preference stored under SettingsKey::themeVariant.
enum class ThemeChoice { light, dark, automatic };

namespace ThemeChoices {

// In the order the settings show one tile each.
inline constexpr std::array<ThemeChoice, 3> allCases{ThemeChoice::light, ThemeChoice::dark,
                                                     ThemeChoice::automatic};

// "light", "dark", "automatic".
std::string_view id(ThemeChoice choice);
std::string_view title(ThemeChoice choice);
// "Light", "Dark"; automatic stores nothing.
std::optional<std::string_view> storedName(ThemeChoice choice);
// Absent for automatic: follow the system.
std::optional<Appearance> appearance(ThemeChoice choice);

// "Light" and "Dark" exactly; anything else, absent included, is automatic.
ThemeChoice fromStoredName(const std::optional<std::string>& storedName);
// The ids exactly, else absent.
std::optional<ThemeChoice> fromID(std::string_view id);

// The choice the theme toggle switches to from the appearance now in force (absent when it matches none).
ThemeChoice opposite(std::optional<Appearance> shown);

} // namespace ThemeChoices
} // namespace tolmo
