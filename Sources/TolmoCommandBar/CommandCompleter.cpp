/*
 * Turns the chips and the typed text into an ordered list of candidates. The constructor prepares
 * one entry for each command, at the same index as in commands_, holding the word lists that can
 * spell its head. For a request, position() decides whether the line is still naming a command
 * (Head) or already filling the parameters of one (Slot). heads() or slotCandidates() then builds
 * the candidates. Both position() and heads() rest on headMatches(), so they agree on whether a
 * head still fits.
 */
#include "TolmoCommandBar/CommandCompleter.h"

#include "TolmoCommandBar/CommandReading.h"
#include "TolmoCommandBar/CommandText.h"

#include <algorithm>

namespace tolmo {
namespace {

// `key` matters only to ordered(); lists that go through exactFirst() leave it empty and keep
// their own order.
struct Ranked {
    CommandCandidate candidate;
    std::string key;
    bool isExact;
};

std::vector<CommandCandidate> candidatesOf(std::vector<Ranked> ranked) {
    std::vector<CommandCandidate> candidates;
    candidates.reserve(ranked.size());
    for (auto& entry : ranked)
        candidates.push_back(std::move(entry.candidate));
    return candidates;
}

// Exact candidates first, then by key; equal keys keep the order they were found in.
std::vector<CommandCandidate> ordered(std::vector<Ranked> ranked) {
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.isExact != b.isExact)
            return a.isExact;
        return a.key < b.key;
    });
    return candidatesOf(std::move(ranked));
}

// Exact candidates first, otherwise in the order given.
std::vector<CommandCandidate> exactFirst(std::vector<Ranked> ranked) {
    std::stable_partition(ranked.begin(), ranked.end(), [](const Ranked& entry) { return entry.isExact; });
    return candidatesOf(std::move(ranked));
}

std::optional<std::string> canonicalVerb(const std::optional<std::string>& verb) {
    if (!verb)
        return std::nullopt;
    return CommandText::canonical(*verb);
}

// The size is checked first, since std::equal would otherwise read past the end of a shorter list.
// An empty prefix fits any list.
template <typename T> bool startsWithList(const std::vector<T>& list, const std::vector<T>& prefix) {
    return prefix.size() <= list.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

} // namespace

CommandCompleter::CommandCompleter(std::vector<AppCommand> commands, Values values, Unavailable unavailable)
    : commands_(std::move(commands)), values_(std::move(values)), unavailable_(std::move(unavailable)) {
    entries_.reserve(commands_.size());
    for (const auto& command : commands_) {
        auto verb = CommandText::canonical(command.verb);
        auto& spellings = spellings_[verb];
        for (const auto& spelling : command.spellings) {
            // Two commands of one verb may both list "show"; comparing canonical forms keeps it in
            // the pool once.
            auto same = [&](const std::string& known) {
                return CommandText::canonical(known) == CommandText::canonical(spelling);
            };
            if (std::none_of(spellings.begin(), spellings.end(), same))
                spellings.push_back(spelling);
        }
        // operator[] above created the item even without spellings. Erasing an empty one means
        // that a later find() yields at least one spelling.
        if (spellings.empty())
            spellings_.erase(verb);
        std::optional<std::string> noun;
        Words nounPart;
        if (command.object) {
            noun = CommandText::folded(command.object->noun);
            nounPart.push_back(*noun);
        }
        // Verb and noun are moved out here, after their last use above. The alternatives stay
        // empty until the second loop.
        entries_.push_back(
            {std::move(verb), std::move(noun), std::move(nounPart), {}, CommandText::folded(command.head())});
    }
    // Spellings pool over every command of a verb, so the alternatives wait until all are known.
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        auto& alternatives = entries_[i].alternatives;
        auto withNoun = [&](Words words) {
            words.insert(words.end(), entries_[i].nounPart.begin(), entries_[i].nounPart.end());
            alternatives.push_back(std::move(words));
        };
        // A verb "open" with the noun "tab", the spelling "show" and the shorthand "ot" gets
        // {open, tab}, {show, tab} and {ot}. A shorthand stands for the whole head, so no noun is
        // added to it.
        withNoun(CommandText::words(commands_[i].verb));
        if (auto found = spellings_.find(entries_[i].verb); found != spellings_.end()) {
            for (const auto& spelling : found->second)
                withNoun(CommandText::words(spelling));
        }
        for (const auto& shorthand : commands_[i].shorthands)
            alternatives.push_back({CommandText::folded(shorthand)});
    }
}

// Separates the finished words from the one still being typed: "open ta" gives {open} and "ta",
// while "open " gives {open} and an empty word. The empty check comes before back(), which needs a
// character to read.
CommandCompleter::Split CommandCompleter::split(std::string_view typed) {
    Split split{CommandText::words(typed), {}};
    if (split.words.empty() || typed.back() == ' ')
        return split;
    split.word = std::move(split.words.back());
    split.words.pop_back();
    return split;
}

// Walks over the original text instead of joining split words, so case and inner spaces survive: "
// Open   My File" after one word gives "My File". With fewer words than asked for, it stops at the
// end and returns an empty string.
std::string CommandCompleter::text(std::string_view typed, std::size_t afterWords) {
    std::size_t at = 0;
    auto skip = [&](bool spaces) {
        while (at < typed.size() && (typed[at] == ' ') == spaces)
            ++at;
    };
    for (std::size_t i = 0; i < afterWords; ++i) {
        skip(true);
        skip(false);
    }
    skip(true);
    return std::string(typed.substr(at));
}

// The word lists that may still follow. A verb chip has already settled the verb, so only the noun
// part is left for its commands, and that part is an empty list for a command without an object.
// The spans point into entries_ and must not outlive the completer.
std::span<const CommandCompleter::Words>
CommandCompleter::alternatives(std::size_t index, const std::optional<std::string>& verb) const {
    const auto& entry = entries_[index];
    if (!verb)
        return entry.alternatives;
    if (*verb != entry.verb)
        return {};
    return {&entry.nounPart, 1};
}

std::vector<CommandCompleter::Match> CommandCompleter::headMatches(const std::optional<std::string>& verb,
                                                                   const Words& words,
                                                                   const std::string& word) const {
    const auto typed = words.size();
    auto chipVerb = canonicalVerb(verb);
    std::vector<Match> matches;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        bool qualifies = false;
        bool isExact = false;
        for (const auto& alternative : alternatives(i, chipVerb)) {
            // An alternative must be longer than the finished words, so that it has a word at this
            // place to compare. For "open ta", {open, tab} fits and {open} does not. This also
            // shuts out commands without an object after a verb chip, which heads() relies on when
            // it reads the noun.
            if (alternative.size() <= typed || !startsWithList(alternative, words) ||
                !CommandText::beginsWith(alternative[typed], word))
                continue;
            // The loop goes on after a match, because a later alternative may match exactly.
            qualifies = true;
            isExact = isExact || alternative[typed] == word;
        }
        const auto& noun = entries_[i].noun;
        // An object noun typed alone finds its commands.
        if (!verb && typed == 0 && noun && CommandText::beginsWith(*noun, word))
            qualifies = true;
        if (!qualifies)
            continue;
        // An empty word is never exact, so before anything is typed no command is moved to the
        // front.
        isExact = !word.empty() && (isExact || (noun && *noun == word));
        matches.push_back({i, isExact});
    }
    return matches;
}

// After a verb chip the head of the command without an object is already complete, so its
// parameters are offered beside the nouns. This ends once a further word is finished.
std::optional<AppCommand> CommandCompleter::objectlessAfterNouns(const std::optional<std::string>& verb,
                                                                 const Words& words) const {
    if (!verb || !words.empty())
        return std::nullopt;
    return commandWithoutObject(*verb);
}

std::vector<CommandCandidate> CommandCompleter::heads(const std::optional<std::string>& verb,
                                                      const Words& words, const std::string& word) const {
    std::vector<Ranked> ranked;
    for (auto [index, isExact] : headMatches(verb, words, word)) {
        const auto& command = commands_[index];
        // After a verb chip the candidates all have objects and are named by their nouns.
        auto name = verb ? command.object->noun : command.head();
        auto key = verb ? *entries_[index].noun : entries_[index].key;
        ranked.push_back(
            {{std::move(name), command.title, unavailable_(command), CommandChip::command(command)},
             std::move(key),
             isExact});
    }
    auto candidates = ordered(std::move(ranked));
    // Appended after the sort, so nouns stay ahead of keywords and values, even exact ones.
    if (auto objectless = objectlessAfterNouns(verb, words)) {
        auto slot = slotCandidates(*objectless, {}, word);
        candidates.insert(candidates.end(), std::make_move_iterator(slot.begin()),
                          std::make_move_iterator(slot.end()));
    }
    return candidates;
}

// Finds the longest head spelled out by the finished words. For {open, tab, left} with the
// commands "open" and "open tab", the second wins with length 2. On equal lengths the earlier
// command stays. After a verb chip, the command without an object matches with length 0.
std::optional<CommandCompleter::TypedHead> CommandCompleter::typedHead(const std::optional<std::string>& verb,
                                                                       const Words& words) const {
    std::optional<TypedHead> found;
    auto chipVerb = canonicalVerb(verb);
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        for (const auto& alternative : alternatives(i, chipVerb)) {
            if (!startsWithList(words, alternative))
                continue;
            if (!found || alternative.size() > found->length)
                found = TypedHead{i, alternative.size()};
        }
    }
    return found;
}

CommandCompleter::Position CommandCompleter::position(const std::vector<CommandChip>& chips,
                                                      std::string_view typed) const {
    auto commandChip = std::find_if(chips.begin(), chips.end(),
                                    [](const CommandChip& chip) { return chip.as<CommandChip::Command>(); });
    // A command chip settles the matter: the chips after it become the tail and the typed text is
    // passed on whole.
    if (commandChip != chips.end())
        return Slot{commandChip->as<CommandChip::Command>()->command,
                    {commandChip + 1, chips.end()},
                    std::string(typed)};

    std::optional<std::string> verb;
    auto verbChip = std::find_if(chips.begin(), chips.end(),
                                 [](const CommandChip& chip) { return chip.as<CommandChip::Verb>(); });
    if (verbChip != chips.end())
        verb = verbChip->as<CommandChip::Verb>()->verb;
    auto [words, word] = split(typed);

    // Asked without making the candidates, so no command is asked why it is unavailable.
    bool hasHeads = !headMatches(verb, words, word).empty();
    if (!hasHeads) {
        if (auto objectless = objectlessAfterNouns(verb, words))
            hasHeads = !slotCandidates(*objectless, {}, word).empty();
    }
    // Slot is tried only when no head can continue the text. "open ta" stays a Head while "open
    // tab" exists; "open xy" fits no head, so "open" is taken as the command and "xy" becomes its
    // parameter text. If no head is spelled out either, the result is a Head without candidates.
    if (!hasHeads) {
        if (auto spelled = typedHead(verb, words))
            return Slot{commands_[spelled->index], {}, text(typed, spelled->length)};
    }
    return Head{std::move(verb), std::move(words), std::move(word)};
}

std::vector<CommandCandidate> CommandCompleter::candidates(const std::vector<CommandChip>& chips,
                                                           std::string_view typed) const {
    // `this->` is needed because the local variable already hides the method inside its own
    // initializer.
    auto position = this->position(chips, typed);
    if (auto* slot = std::get_if<Slot>(&position))
        return slotCandidates(slot->command, slot->tail, slot->typed);
    const auto& head = std::get<Head>(position);
    return heads(head.verb, head.words, head.word);
}

std::vector<CommandCandidate> CommandCompleter::slotCandidates(const AppCommand& command,
                                                               const std::vector<CommandChip>& tail,
                                                               std::string_view typed) const {
    CommandReading reading(tail, command);
    // Only the unfinished last word is matched, so after a trailing space it is empty.
    auto word = split(typed).word;

    std::vector<Ranked> keywords;
    for (const auto& parameter : command.parameters) {
        if (!parameter.keyword || (reading.isGreedyFilled && parameter.isGreedy))
            continue;
        // Keywords are matched as written, so only those written in lower case can be typed.
        auto keyword = CommandText::canonical(*parameter.keyword);
        if (!CommandText::beginsWith(keyword, word))
            continue;
        keywords.push_back(
            {{*parameter.keyword, parameter.title, std::nullopt, CommandChip::keyword(parameter)},
             {},
             keyword == word});
    }

    bool targetIsOpen = reading.open.has_value();
    // An open parameter comes first. Otherwise the greedy one takes the text until it is filled,
    // and after that only keywords remain to be offered.
    auto target = targetIsOpen ? reading.open : reading.isGreedyFilled ? std::nullopt : command.greedy();
    if (!target)
        return exactFirst(std::move(keywords));

    std::vector<Ranked> ranked;
    if (target->kind.source == CommandParameter::Kind::Source::text) {
        // Free text has no values to list. While the greedy parameter is just the default target,
        // keywords show even for an empty word. Once a text parameter is open, they wait until a
        // word is typed.
        if (!targetIsOpen)
            return exactFirst(std::move(keywords));
    } else {
        for (auto& value : values_(command, *target, word)) {
            auto title = value.detail.value_or(target->title);
            bool isExact = CommandText::folded(value.text) == word;
            // Copied along with the title and the exact test before the value is moved into the
            // chip.
            auto name = value.text;
            ranked.push_back({{std::move(name), std::move(title), std::nullopt,
                               CommandChip::value(*target, std::move(value))},
                              {},
                              isExact});
        }
    }
    // With an empty word the values stand alone. Once something is typed the keywords follow them,
    // and exactFirst() can still lift one: for "in", the keyword "in" comes before a value
    // "inbox".
    if (!word.empty())
        ranked.insert(ranked.end(), std::make_move_iterator(keywords.begin()),
                      std::make_move_iterator(keywords.end()));
    return exactFirst(std::move(ranked));
}

std::optional<std::string> CommandCompleter::sharedVerb(std::string_view typed) const {
    auto typedWords = CommandText::words(typed);
    if (typedWords.empty())
        return std::nullopt;
    // The first command whose verb or spelling matches decides, which fits the catalogue's rule
    // that a first word names one verb. The verb is returned as that command writes it, so typing
    // the spelling "show" can yield "open".
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const auto& verb = entries_[i].verb;
        bool spelled = CommandText::words(commands_[i].verb) == typedWords;
        if (auto found = spellings_.find(verb); !spelled && found != spellings_.end()) {
            spelled =
                std::any_of(found->second.begin(), found->second.end(), [&](const std::string& spelling) {
                    return CommandText::words(spelling) == typedWords;
                });
        }
        if (!spelled)
            continue;
        auto sharing = std::count_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& entry) { return entry.verb == verb; });
        // The count includes the matching command itself, so two means that at least one other
        // shares the verb. A verb with a single command gives nothing.
        if (sharing >= 2)
            return commands_[i].verb;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> CommandCompleter::objects(std::string_view verb) const {
    auto wanted = CommandText::canonical(verb);
    std::vector<std::pair<std::string, std::string>> nouns; // canonical, as written
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (entries_[i].verb == wanted && commands_[i].object)
            nouns.emplace_back(CommandText::canonical(commands_[i].object->noun), commands_[i].object->noun);
    }
    // Sorted by canonical form but returned as written. Nouns that occur more than once are kept,
    // in the order of the commands.
    std::stable_sort(nouns.begin(), nouns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> written;
    for (auto& noun : nouns)
        written.push_back(std::move(noun.second));
    return written;
}

// Returns a copy of the first match in list order, or nothing when each command of the verb has an
// object.
std::optional<AppCommand> CommandCompleter::commandWithoutObject(std::string_view verb) const {
    auto wanted = CommandText::canonical(verb);
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (entries_[i].verb == wanted && !commands_[i].object)
            return commands_[i];
    }
    return std::nullopt;
}

} // namespace tolmo
