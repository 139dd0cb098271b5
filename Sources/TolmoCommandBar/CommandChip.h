#pragma once

#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandParameter.h"
#include "TolmoCommon/Commands/CommandValue.h"

#include <string>
#include <variant>

namespace tolmo {

// One settled piece of a command line: a verb several commands share, a whole command, the keyword of a
// parameter, a value chosen for a parameter, or a phrase of free text fixed on the line.
struct CommandChip {
    struct Verb {
        std::string verb;
        friend bool operator==(const Verb&, const Verb&) = default;
    };
    struct Command {
        AppCommand command;
        friend bool operator==(const Command&, const Command&) = default;
    };
    struct Keyword {
        CommandParameter parameter;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    struct Value {
        CommandParameter parameter;
        CommandValue value;
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Text {
        std::string phrase;
        friend bool operator==(const Text&, const Text&) = default;
    };
    using Kind = std::variant<Verb, Command, Keyword, Value, Text>;

    static CommandChip verb(std::string verb) { return {Verb{std::move(verb)}}; }
    static CommandChip command(AppCommand command) { return {Command{std::move(command)}}; }
    static CommandChip keyword(CommandParameter parameter) { return {Keyword{std::move(parameter)}}; }
    static CommandChip value(CommandParameter parameter, CommandValue value) {
        return {Value{std::move(parameter), std::move(value)}};
    }
    static CommandChip text(std::string phrase) { return {Text{std::move(phrase)}}; }

    // What the chip shows: the verb, the command's head, the keyword (the parameter's title when it has
    // none), the value's text, or the phrase.
    std::string text() const;

    template <typename Case> const Case* as() const { return std::get_if<Case>(&kind); }

    Kind kind;

    friend bool operator==(const CommandChip&, const CommandChip&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandChip> {
    std::size_t operator()(const tolmo::CommandChip& chip) const noexcept;
};
