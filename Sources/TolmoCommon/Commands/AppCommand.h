#pragma once

#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Commands/CommandObject.h"
#include "TolmoCommon/Commands/CommandParameter.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// A command as its table declares it, once: its identifier, the words that name it, its title and its
// parameters. The command bar, the keys, the menus and the shortcut lists all read this one value.
struct AppCommand {
    CommandID id;
    std::string verb;                         // the first word ("get"); it may hold two ("mark read")
    std::optional<CommandObject> object;      // present when the verb alone does not name the command
    std::vector<std::string> spellings;       // other words for the verb ("fetch", "sync")
    std::vector<std::string> shorthands;      // words that name the whole command, in any case
    std::string title;                        // in sentence case ("Get new mail")
    std::vector<CommandParameter> parameters; // in the order the command takes them

    // The command's name in the command bar: the verb, then one blank and the noun when there is an object.
    std::string head() const;
    // The first greedy parameter, if any.
    std::optional<CommandParameter> greedy() const;

    friend bool operator==(const AppCommand&, const AppCommand&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::AppCommand> {
    std::size_t operator()(const tolmo::AppCommand& command) const noexcept;
};
