#pragma once

#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoShared/HashFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

// The rules every window's list of commands obeys, so that the command bar reads any line in one way only:
// distinct identifiers, one command per head, one verb per first word, shorthands that are no other word,
// words after a verb that each name one thing, at most one greedy parameter and a keyword on every other.
struct CommandCatalogue {
    struct Breach {
        enum class Kind {
            idClaimedTwice,            // subject: the identifier
            headClaimedTwice,          // subject: the head as written
            firstWordNamesTwoVerbs,    // subject: the verb or spelling as written
            shorthandIsAnotherWord,    // subject: the shorthand as written
            wordAfterVerbClaimedTwice, // subject: the verb; word: the word as written
            greedyBesideObjects,       // subject: the verb
            secondGreedy,              // subject: the command's identifier
            parameterWithoutKeyword,   // subject: the command's identifier
        };

        Kind kind;
        std::string subject;
        std::optional<std::string> word;

        // As the log shows it: the case name and its payload, `wordAfterVerbClaimedTwice(verb: "open",
        // word: "folder")`.
        std::string textForm() const;

        friend bool operator==(const Breach&, const Breach&) = default;
    };

    struct Refusal {
        std::size_t index;
        Breach breach;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };
    struct Admission {
        std::vector<std::size_t> admitted; // positions in the given list, ascending
        std::vector<Refusal> refused;      // ascending by position, each with the first breach it caused
        friend bool operator==(const Admission&, const Admission&) = default;
    };

    // Every breach in the list, family by family; none when the list obeys every rule.
    static std::vector<Breach> breaches(const std::vector<AppCommand>& commands);
    // Judges each command, in order, against the commands admitted before it.
    static Admission admitted(const std::vector<AppCommand>& commands);
};

} // namespace tolmo

template <> struct std::hash<tolmo::CommandCatalogue::Breach> {
    std::size_t operator()(const tolmo::CommandCatalogue::Breach& breach) const noexcept {
        return tolmo::hashFields(breach.kind, breach.subject, breach.word);
    }
};
