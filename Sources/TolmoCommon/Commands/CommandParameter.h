#pragma once

#include "TolmoShared/HashFields.h"

#include <optional>
#include <string>

namespace tolmo {

// One parameter of a command. A parameter is also the key under which its values reach the run closure, so
// a command table builds each parameter once and uses that one value for both.
struct CommandParameter {
    // Where the values come from: the binding's values closure (one value, or several with `multiple`),
    // or free text, for which nothing is offered.
    struct Kind {
        enum class Source { choice, text };

        static Kind choice(bool multiple) { return {Source::choice, multiple}; }
        static Kind text() { return {Source::text, false}; }

        Source source;
        bool multiple; // a choice parameter stays open after a value

        friend bool operator==(const Kind&, const Kind&) = default;
    };

    // The word that, typed after the command, opens this parameter ("in"); absent for a parameter that takes
    // the words right after the command. An absent keyword differs from every present one, "" included.
    std::optional<std::string> keyword;
    std::string title; // what the parameter asks for ("The folder to open")
    Kind kind;
    // Takes all the remaining words. A command has at most one; every other parameter has a keyword.
    bool isGreedy = false;

    friend bool operator==(const CommandParameter&, const CommandParameter&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandParameter> {
    std::size_t operator()(const tolmo::CommandParameter& parameter) const noexcept {
        return tolmo::hashFields(parameter.keyword, parameter.title, parameter.kind.source,
                                 parameter.kind.multiple, parameter.isGreedy);
    }
};
