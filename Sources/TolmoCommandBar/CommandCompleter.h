#pragma once

#include "TolmoCommandBar/CommandCandidate.h"
#include "TolmoCommandBar/CommandChip.h"
#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandValue.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tolmo {

// Where a command line stands and what may come next, over one window's commands. Built afresh whenever
// asked, so availability and values are always read live; every answer depends only on its arguments.
class CommandCompleter {
public:
    // The suggestions for a choice parameter, given the word being typed (lower-cased); used as they come.
    using Values = std::function<std::vector<CommandValue>(const AppCommand&, const CommandParameter&,
                                                           std::string_view word)>;
    // Why the command cannot run in the window now, or nothing.
    using Unavailable = std::function<std::optional<std::string>(const AppCommand&)>;

    // The line still names its command.
    struct Head {
        std::optional<std::string> verb; // of the verb chip laid down
        std::vector<std::string> words;  // the complete typed words, lower-cased
        std::string word;                // the word being typed, lower-cased; empty after a space
        friend bool operator==(const Head&, const Head&) = default;
    };
    // The command is known.
    struct Slot {
        AppCommand command;
        std::vector<CommandChip> tail; // the chips after the command's chip
        std::string typed;             // the typed text that belongs to the slot, as typed
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    using Position = std::variant<Head, Slot>;

    CommandCompleter(std::vector<AppCommand> commands, Values values, Unavailable unavailable);

    // In the window's order, which decides where several match and breaks the last ties of the ranking.
    const std::vector<AppCommand>& commands() const { return commands_; }
    // For each verb, the other spellings any command of that verb gives, each once, in the order met.
    const std::unordered_map<std::string, std::vector<std::string>>& spellings() const { return spellings_; }

    // The candidates for the line, in the order the bar shows them.
    std::vector<CommandCandidate> candidates(const std::vector<CommandChip>& chips,
                                             std::string_view typed) const;
    Position position(const std::vector<CommandChip>& chips, std::string_view typed) const;
    // The verb the typed words spell when two or more commands share it, as the commands write it.
    std::optional<std::string> sharedVerb(std::string_view typed) const;
    // The object nouns of the commands with exactly this verb, as written, sorted.
    std::vector<std::string> objects(std::string_view verb) const;
    // The first command with exactly this verb and no object.
    std::optional<AppCommand> commandWithoutObject(std::string_view verb) const;

private:
    using Words = std::vector<std::string>;
    // A command's words in the form they are matched in, worked out once per completer.
    struct Entry {
        std::string verb;                // canonical, for comparing verbs as written
        std::optional<std::string> noun; // lower-cased
        Words nounPart;                  // the noun as the only word, or none: the alternative after the verb
        std::vector<Words>
            alternatives; // with no verb chip: verb, then spellings, each with the noun; shorthands
        std::string key;  // the head lower-cased, the ranking key without a verb chip
    };
    struct Match {
        std::size_t index;
        bool isExact;
    };
    struct Split {
        Words words;
        std::string word;
    };

    static Split split(std::string_view typed);
    static std::string text(std::string_view typed, std::size_t afterWords);
    // The word sequences that name the command; after a verb chip (`verb`, canonical) only its noun.
    std::span<const Words> alternatives(std::size_t index, const std::optional<std::string>& verb) const;
    std::vector<Match> headMatches(const std::optional<std::string>& verb, const Words& words,
                                   const std::string& word) const;
    // The verb's command without object when its slot candidates follow the nouns: a verb chip and no
    // complete word.
    std::optional<AppCommand> objectlessAfterNouns(const std::optional<std::string>& verb,
                                                   const Words& words) const;
    std::vector<CommandCandidate> heads(const std::optional<std::string>& verb, const Words& words,
                                        const std::string& word) const;
    struct TypedHead {
        std::size_t index;
        std::size_t length;
    };
    std::optional<TypedHead> typedHead(const std::optional<std::string>& verb, const Words& words) const;
    std::vector<CommandCandidate> slotCandidates(const AppCommand& command,
                                                 const std::vector<CommandChip>& tail,
                                                 std::string_view typed) const;

    std::vector<AppCommand> commands_;
    std::unordered_map<std::string, std::vector<std::string>> spellings_; // keyed by the canonical verb
    Values values_;
    Unavailable unavailable_;
    std::vector<Entry> entries_; // one per command
};

} // namespace tolmo
