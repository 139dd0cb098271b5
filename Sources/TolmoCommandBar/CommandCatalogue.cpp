/*
 * Checks a list of commands against rules on identifiers, words and parameters, and reports what
 * it finds as breaches. Six passes, one for each family of rules, append to the same vector in a
 * fixed order, and that order decides which breach comes first. breaches() runs them over the
 * whole list. admitted() reruns them on a growing list and gives the first breach as the reason
 * for a refusal, so reordering the passes changes the reasons it reports.
 */
#include "TolmoCommandBar/CommandCatalogue.h"

#include "TolmoCommandBar/CommandText.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace tolmo {
namespace {

using Breach = CommandCatalogue::Breach;
using Kind = Breach::Kind;
using Commands = std::vector<AppCommand>;

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. The return after it covers values outside the enum.
const char* caseName(Kind kind) {
    switch (kind) {
    case Kind::idClaimedTwice:
        return "idClaimedTwice";
    case Kind::headClaimedTwice:
        return "headClaimedTwice";
    case Kind::firstWordNamesTwoVerbs:
        return "firstWordNamesTwoVerbs";
    case Kind::shorthandIsAnotherWord:
        return "shorthandIsAnotherWord";
    case Kind::wordAfterVerbClaimedTwice:
        return "wordAfterVerbClaimedTwice";
    case Kind::greedyBesideObjects:
        return "greedyBesideObjects";
    case Kind::secondGreedy:
        return "secondGreedy";
    case Kind::parameterWithoutKeyword:
        return "parameterWithoutKeyword";
    }
    return "";
}

// Between double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Plain char may be signed, and then the bytes of a non-ASCII character would be negative,
        // fall below 0x20 and be escaped. As unsigned values they pass through unchanged.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[12];
                std::snprintf(escaped, sizeof escaped, "\\u{%X}", byte);
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

// Identifiers are compared exactly, without folding. One that occurs three times gives two
// breaches, since the first use is accepted.
void identifiers(const Commands& commands, std::vector<Breach>& breaches) {
    std::unordered_set<std::string> seen;
    for (const auto& command : commands) {
        if (!seen.insert(command.id.rawValue).second)
            breaches.push_back({Kind::idClaimedTwice, command.id.rawValue, std::nullopt});
    }
}

void heads(const Commands& commands, std::vector<Breach>& breaches) {
    std::unordered_set<std::string> seen;
    for (const auto& command : commands) {
        auto head = command.head();
        if (!seen.insert(CommandText::folded(head)).second)
            breaches.push_back({Kind::headClaimedTwice, std::move(head), std::nullopt});
    }
}

// A verb and its spellings, each as a whole text.
std::vector<std::string> firstWordsOf(const AppCommand& command) {
    std::vector<std::string> texts{command.verb};
    texts.insert(texts.end(), command.spellings.begin(), command.spellings.end());
    return texts;
}

// Maps each first word to the verb that claimed it first; try_emplace leaves an existing claim
// alone. Commands that share a verb agree and pass. If one command has the verb "open" with the
// spelling "show" and a later one has the verb "show", the word is already held by "open", which
// is a breach.
void firstWords(const Commands& commands, std::vector<Breach>& breaches) {
    std::unordered_map<std::string, std::string> claimedBy; // lower-cased text -> the verb, canonical
    for (const auto& command : commands) {
        auto verb = CommandText::canonical(command.verb);
        for (const auto& text : firstWordsOf(command)) {
            auto [claim, isNew] = claimedBy.try_emplace(CommandText::folded(text), verb);
            if (!isNew && claim->second != verb)
                breaches.push_back({Kind::firstWordNamesTwoVerbs, text, std::nullopt});
        }
    }
}

// Collects the verbs, spellings and nouns of the whole list first, so a shorthand also clashes
// with a word of a command further down.
void shorthands(const Commands& commands, std::vector<Breach>& breaches) {
    std::unordered_set<std::string> words;
    for (const auto& command : commands) {
        for (const auto& text : firstWordsOf(command))
            words.insert(CommandText::folded(text));
        if (command.object)
            words.insert(CommandText::folded(command.object->noun));
    }
    std::unordered_set<std::string> seen;
    for (const auto& command : commands) {
        for (const auto& shorthand : command.shorthands) {
            auto folded = CommandText::folded(shorthand);
            // Inserted before the test, so a shorthand repeated within one command or by another
            // is reported from its second use on.
            bool isNew = seen.insert(folded).second;
            if (!isNew || words.contains(folded))
                breaches.push_back({Kind::shorthandIsAnotherWord, shorthand, std::nullopt});
        }
    }
}

void wordsAfterVerbs(const Commands& commands, std::vector<Breach>& breaches) {
    std::vector<std::string> verbs; // canonical, in the order first met
    for (const auto& command : commands) {
        auto verb = CommandText::canonical(command.verb);
        if (std::find(verbs.begin(), verbs.end(), verb) == verbs.end())
            verbs.push_back(std::move(verb));
    }
    for (const auto& verb : verbs) {
        std::vector<const AppCommand*> ofVerb;
        for (const auto& command : commands) {
            if (CommandText::canonical(command.verb) == verb)
                ofVerb.push_back(&command);
        }
        // ofVerb cannot be empty, because the verbs were gathered from this same list.
        const auto& written = ofVerb.front()->verb;

        std::vector<std::string> nouns; // as written; canonical duplicates dropped, other case kept
        std::vector<std::string> canonicalNouns;
        const AppCommand* objectless = nullptr;
        for (const auto* command : ofVerb) {
            if (!command->object) {
                if (!objectless)
                    objectless = command;
                continue;
            }
            auto canonical = CommandText::canonical(command->object->noun);
            // Several commands of a verb may have the same noun, so an equal canonical form counts
            // once here. "Tab" beside "tab" stays in the list, and the folded comparison below
            // then reports it.
            if (std::find(canonicalNouns.begin(), canonicalNouns.end(), canonical) != canonicalNouns.end())
                continue;
            canonicalNouns.push_back(std::move(canonical));
            nouns.push_back(command->object->noun);
        }
        auto following = nouns;
        // The keywords of a command without an object follow the verb directly, in the same place
        // as the nouns. With "open folder" as one command and a plain "open" that has the keyword
        // "folder", the word "folder" is claimed twice.
        if (objectless) {
            for (const auto& parameter : objectless->parameters) {
                if (parameter.keyword)
                    following.push_back(*parameter.keyword);
            }
        }
        std::unordered_set<std::string> seen;
        for (const auto& word : following) {
            if (!seen.insert(CommandText::folded(word)).second)
                breaches.push_back({Kind::wordAfterVerbClaimedTwice, written, word});
        }
        // After the verb, a typed word could be either a noun or the start of the greedy
        // parameter, so the two may not occur together.
        if (!nouns.empty() && objectless && objectless->greedy())
            breaches.push_back({Kind::greedyBesideObjects, written, std::nullopt});
    }
}

void parameters(const Commands& commands, std::vector<Breach>& breaches) {
    for (const auto& command : commands) {
        auto greedy = std::count_if(command.parameters.begin(), command.parameters.end(),
                                    [](const CommandParameter& parameter) { return parameter.isGreedy; });
        // Reported once for a command however many greedy parameters it has, while the loop below
        // reports each parameter that lacks a keyword.
        if (greedy >= 2)
            breaches.push_back({Kind::secondGreedy, command.id.rawValue, std::nullopt});
        for (const auto& parameter : command.parameters) {
            if (!parameter.isGreedy && !parameter.keyword)
                breaches.push_back({Kind::parameterWithoutKeyword, command.id.rawValue, std::nullopt});
        }
    }
}

} // namespace

std::string CommandCatalogue::Breach::textForm() const {
    std::string payload;
    switch (kind) {
    case Kind::wordAfterVerbClaimedTwice:
        payload = "verb: " + quoted(subject) + ", word: " + quoted(word.value_or(""));
        break;
    case Kind::greedyBesideObjects:
        payload = "verb: " + quoted(subject);
        break;
    // The remaining kinds carry a bare subject, as in headClaimedTwice("open tab").
    default:
        payload = quoted(subject);
    }
    return std::string(caseName(kind)) + "(" + payload + ")";
}

std::vector<CommandCatalogue::Breach> CommandCatalogue::breaches(const std::vector<AppCommand>& commands) {
    std::vector<Breach> found;
    identifiers(commands, found);
    heads(commands, found);
    firstWords(commands, found);
    shorthands(commands, found);
    wordsAfterVerbs(commands, found);
    parameters(commands, found);
    return found;
}

CommandCatalogue::Admission CommandCatalogue::admitted(const std::vector<AppCommand>& commands) {
    Admission admission;
    std::vector<AppCommand> kept;
    for (std::size_t index = 0; index < commands.size(); ++index) {
        // Before each step `kept` has no breaches, so whatever is found comes from adding this
        // command. The breach may still name a word of an earlier one: if an admitted command has
        // the shorthand "go" and the new verb is "go", the subject is that shorthand.
        kept.push_back(commands[index]);
        auto found = breaches(kept);
        if (found.empty()) {
            admission.admitted.push_back(index);
        } else {
            // Taking the command out again keeps it from counting against later ones. If the
            // second of three commands repeats the first identifier, positions 0 and 2 can still
            // be admitted and 1 is refused.
            kept.pop_back();
            admission.refused.push_back({index, std::move(found.front())});
        }
    }
    return admission;
}

} // namespace tolmo
