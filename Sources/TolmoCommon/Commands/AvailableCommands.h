#pragma once

#include "TolmoCommon/Commands/CommandID.h"

#include <functional>
#include <optional>
#include <string>

namespace tolmo {

// Which command identifiers a window offers, and under which titles, for the shortcut lists.
struct AvailableCommands {
    using Registered = std::function<bool(const CommandID&)>;
    using Titles = std::function<std::optional<std::string>(const CommandID&)>;

    AvailableCommands(Registered contains, Titles title)
        : registered(std::move(contains)), titles(std::move(title)) {}

    bool contains(const CommandID& id) const { return registered(id); }
    std::optional<std::string> title(const CommandID& id) const { return titles(id); }

    Registered registered;
    Titles titles;
};

} // namespace tolmo
