#pragma once

#include "TolmoCommon/Commands/CommandID.h"

#include <optional>
#include <string>

namespace tolmo {

// What judging or performing a shortcut's action came to. Only ran, seeded and typed acted: a key press
// whose actions all did not act goes on to the window.
class ShortcutOutcome {
public:
    enum class Kind {
        ran,          // the command ran (or would)
        seeded,       // the bar opened with the command (or would)
        typed,        // the bar opened with the text (or would)
        waits,        // the window does not offer the command (yet)
        unavailable,  // the window offers the command but it cannot run now
        noMemberFits, // no command of a toggle's list fits, or the list is empty
        noBar,        // the action needs a command bar and the window has none
    };

    static ShortcutOutcome ran(CommandID id) { return {Kind::ran, std::move(id)}; }
    static ShortcutOutcome seeded(CommandID id) { return {Kind::seeded, std::move(id)}; }
    static ShortcutOutcome typed(std::string text) { return {Kind::typed, std::nullopt, std::move(text)}; }
    static ShortcutOutcome waits(CommandID id) { return {Kind::waits, std::move(id)}; }
    static ShortcutOutcome unavailable(CommandID id) { return {Kind::unavailable, std::move(id)}; }
    static ShortcutOutcome noMemberFits() { return {Kind::noMemberFits}; }
    static ShortcutOutcome noBar() { return {Kind::noBar}; }

    Kind kind() const { return kind_; }
    // The command of ran, seeded, waits and unavailable.
    const std::optional<CommandID>& command() const { return command_; }
    // The text of typed.
    const std::string& text() const { return text_; }

    bool acted() const { return kind_ == Kind::ran || kind_ == Kind::seeded || kind_ == Kind::typed; }

    friend bool operator==(const ShortcutOutcome&, const ShortcutOutcome&) = default;

private:
    ShortcutOutcome(Kind kind, std::optional<CommandID> command = std::nullopt, std::string text = {})
        : kind_(kind), command_(std::move(command)), text_(std::move(text)) {}

    Kind kind_;
    std::optional<CommandID> command_;
    std::string text_;
};

} // namespace tolmo
