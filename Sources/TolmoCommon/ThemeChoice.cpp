/*
 * Translates a theme choice to and from the texts that stand for it, and to the appearance it
 * forces. Ids are lowercase and stored names capitalised, and each parser knows just its own
 * spelling: "dark" read as a stored name gives automatic.
 */
#include "TolmoCommon/ThemeChoice.h"

namespace tolmo::ThemeChoices {

std::string_view id(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::light:
        return "light";
    case ThemeChoice::dark:
        return "dark";
    case ThemeChoice::automatic:
        break;
    }
    return "automatic";
}

std::string_view title(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::light:
        return "Light";
    case ThemeChoice::dark:
        return "Dark";
    case ThemeChoice::automatic:
        break;
    }
    return "Automatic";
}

std::optional<std::string_view> storedName(ThemeChoice choice) {
    if (choice == ThemeChoice::automatic)
        return std::nullopt;
    // The stored name is the title itself, so a reworded title would be stored too, and
    // fromStoredName, which compares with fixed words, would read it back as automatic.
    return title(choice);
}

std::optional<Appearance> appearance(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::light:
        return Appearance::light;
    case ThemeChoice::dark:
        return Appearance::dark;
    case ThemeChoice::automatic:
        break;
    }
    return std::nullopt;
}

ThemeChoice fromStoredName(const std::optional<std::string>& name) {
    if (name == "Light")
        return ThemeChoice::light;
    if (name == "Dark")
        return ThemeChoice::dark;
    return ThemeChoice::automatic;
}

std::optional<ThemeChoice> fromID(std::string_view text) {
    for (ThemeChoice choice : allCases)
        if (id(choice) == text)
            return choice;
    return std::nullopt;
}

ThemeChoice opposite(std::optional<Appearance> shown) {
    // An absent appearance is not equal to dark, so the toggle then goes to dark.
    return shown == Appearance::dark ? ThemeChoice::light : ThemeChoice::dark;
}

} // namespace tolmo::ThemeChoices
