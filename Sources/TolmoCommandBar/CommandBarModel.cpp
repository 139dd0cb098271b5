/*
 * Keeps the command line as committed chips plus a text buffer still being typed, and turns the
 * two into a command to run. A completer built from the current bindings reads them as a position:
 * a Head while no command is settled, a Slot once one is. Committing a candidate moves text from
 * the buffer into chips; run settles the command, checks it, records it in the history, empties
 * the bar and then calls the binding. State changes go through the setters, which notify only on a
 * real change.
 */
#include "TolmoCommandBar/CommandBarModel.h"

#include "TolmoCommandBar/CommandReading.h"
#include "TolmoCommandBar/CommandText.h"

#include <algorithm>
#include <memory>

namespace tolmo {
namespace {

using Chips = std::vector<CommandChip>;

// The pointer leads into the caller's vector, so that vector must outlive it and stay unchanged.
// An unknown id gives null.
const CommandBinding* bindingOf(const std::vector<CommandBinding>& bindings, const CommandID& id) {
    auto found = std::find_if(bindings.begin(), bindings.end(),
                              [&](const CommandBinding& binding) { return binding.command.id == id; });
    return found == bindings.end() ? nullptr : &*found;
}

std::optional<CommandParameter> parameterWithKeyword(const AppCommand& command, std::string_view keyword) {
    auto found =
        std::find_if(command.parameters.begin(), command.parameters.end(),
                     [&](const CommandParameter& parameter) { return parameter.keyword == keyword; });
    if (found == command.parameters.end())
        return std::nullopt;
    return *found;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts[i];
    }
    return out;
}

Chips concatenated(Chips front, const Chips& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

} // namespace

CommandBarModel::CommandBarModel(Bindings bindings, Log log)
    : bindings(std::move(bindings)), log_(std::move(log)) {}

// Selection and message are cleared even when the text is the same, so a caller that wants to
// leave a message has to set it after this call.
void CommandBarModel::setBuffer(std::string text) {
    if (text != buffer_) {
        buffer_ = std::move(text);
        changes_.notify();
    }
    setSelection(0);
    setMessage(std::nullopt);
}

// An equal value is dropped without a notification. Chips and buffer notify separately, so one
// commit can be seen halfway, with new chips and the old text.
void CommandBarModel::setChips(Chips chips) {
    if (chips == chips_)
        return;
    chips_ = std::move(chips);
    changes_.notify();
}

void CommandBarModel::setSelection(std::size_t selection) {
    if (selection == selection_)
        return;
    selection_ = selection;
    changes_.notify();
}

void CommandBarModel::setMessage(std::optional<std::string> message) {
    if (message == message_)
        return;
    message_ = std::move(message);
    changes_.notify();
}

CommandCompleter CommandBarModel::completer() const {
    // Both callbacks share ownership of this snapshot, so they stay valid for as long as the
    // completer does, even after this method has returned.
    auto list = std::make_shared<const std::vector<CommandBinding>>(bindings());
    std::vector<AppCommand> commands;
    commands.reserve(list->size());
    for (const auto& binding : *list)
        commands.push_back(binding.command);
    return CommandCompleter(
        std::move(commands),
        [list](const AppCommand& command, const CommandParameter& parameter, std::string_view word) {
            auto* binding = bindingOf(*list, command.id);
            return binding ? binding->values(parameter, word) : std::vector<CommandValue>();
        },
        [list](const AppCommand& command) {
            auto* binding = bindingOf(*list, command.id);
            return binding ? binding->unavailableReason() : std::nullopt;
        });
}

std::vector<CommandCandidate> CommandBarModel::candidates() const {
    return completer().candidates(chips_, buffer_);
}

// Applies only to a line without chips. On success the typed text becomes a verb chip and the
// buffer is emptied; otherwise nothing changes.
bool CommandBarModel::layDownSharedVerb() {
    if (!chips_.empty())
        return false;
    auto verb = completer().sharedVerb(buffer_);
    if (!verb)
        return false;
    setChips({CommandChip::verb(std::move(*verb))});
    setBuffer("");
    historyPosition_.reset();
    return true;
}

// Returns the chips that take the place of the typed text. For a keyword chip, "lunch noon at"
// gives the text "lunch noon" and the keyword, "lunch " gives "lunch" and the keyword, and "at"
// gives the keyword alone. Any other chip replaces the typed text entirely.
std::vector<CommandChip> CommandBarModel::placed(const CommandChip& chip, std::string_view typed) {
    if (!chip.as<CommandChip::Keyword>())
        return {chip};
    // Words typed before a keyword stay as a phrase; the keyword's own partial word goes.
    std::string_view before = typed;
    if (!typed.empty() && typed.back() != ' ') {
        auto lastSpace = typed.rfind(' ');
        before = lastSpace == std::string_view::npos ? std::string_view() : typed.substr(0, lastSpace);
    }
    auto phrase = CommandText::trimmed(before);
    if (phrase.empty())
        return {chip};
    return {CommandChip::text(std::string(phrase)), chip};
}

// In a Slot the line is rebuilt as command, earlier tail and the new chip. At a Head a command
// chip replaces the whole line, while another chip needs a verb that has a command without object
// to stand behind. If none of these applies the chips stay as they are, but the buffer is still
// emptied.
void CommandBarModel::commit(const CommandCandidate& candidate) {
    auto completer = this->completer();
    auto position = completer.position(chips_, buffer_);
    if (auto* slot = std::get_if<CommandCompleter::Slot>(&position)) {
        auto chips = concatenated({CommandChip::command(slot->command)}, slot->tail);
        setChips(concatenated(std::move(chips), placed(candidate.chip, slot->typed)));
    } else if (candidate.chip.as<CommandChip::Command>()) {
        setChips({candidate.chip});
    } else if (const auto& verb = std::get<CommandCompleter::Head>(position).verb) {
        if (auto command = completer.commandWithoutObject(*verb))
            setChips(concatenated({CommandChip::command(*command)}, placed(candidate.chip, buffer_)));
    }
    setBuffer("");
    historyPosition_.reset();
}

bool CommandBarModel::commitSelected() {
    // A shared verb goes first and uses up this call; the highlighted candidate is committed only
    // when there is none to lay down.
    if (layDownSharedVerb())
        return true;
    auto candidates = this->candidates();
    if (selection_ >= candidates.size())
        return false;
    commit(candidates[selection_]);
    return true;
}

void CommandBarModel::moveSelection(int step) {
    bool isEmpty = chips_.empty() && buffer_.empty();
    // Stepping back from an empty bar enters the history, and while a history position is set both
    // directions stay in it.
    if (historyPosition_ || (isEmpty && step < 0)) {
        recall(step);
        return;
    }
    auto shown = std::min(candidates().size(), shownCandidates);
    if (shown == 0)
        return;
    // The sum is signed so that a step back from 0 gives -1 and is clamped to 0 rather than
    // wrapping. With five candidates shown and index 4 selected, a step of 1 stays at 4.
    auto moved = static_cast<long>(selection_) + step;
    setSelection(static_cast<std::size_t>(std::clamp(moved, 0L, static_cast<long>(shown) - 1)));
}

void CommandBarModel::recall(int step) {
    if (history_.empty())
        return;
    auto count = static_cast<long>(history_.size());
    // No position counts as one past the newest entry. With three entries a first step of -1 goes
    // from 3 to 2, the newest; further steps stop at 0. A step of 1 from 2 reaches 3, which leaves
    // the history and empties the bar.
    auto position = static_cast<long>(historyPosition_.value_or(history_.size())) + step;
    if (position < count) {
        position = std::max(position, 0L);
        historyPosition_ = static_cast<std::size_t>(position);
        setChips(history_[static_cast<std::size_t>(position)]);
    } else {
        historyPosition_.reset();
        setChips({});
    }
    setBuffer("");
}

void CommandBarModel::uncommitLast() {
    if (chips_.empty())
        return;
    // Works on a copy, because setChips compares with chips_ and would neither see nor announce a
    // change made in place.
    auto chips = chips_;
    auto last = std::move(chips.back());
    chips.pop_back();
    setChips(std::move(chips));
    // The chip's text replaces the buffer, ready to be edited.
    setBuffer(last.text());
}

// Tries in turn a command already in place, the highlighted candidate for typed text, and the
// verb's command without object. An empty result can come with a message that says why. It may
// change chips and buffer, so callers have to read the position again afterwards.
std::optional<AppCommand> CommandBarModel::settleCommand() {
    layDownSharedVerb();
    auto completer = this->completer();
    auto position = completer.position(chips_, buffer_);
    if (auto* slot = std::get_if<CommandCompleter::Slot>(&position))
        return slot->command;
    auto verb = std::get<CommandCompleter::Head>(position).verb;

    std::string typed(CommandText::trimmed(buffer_));
    if (!typed.empty()) {
        auto candidates = completer.candidates(chips_, buffer_);
        if (selection_ < candidates.size()) {
            commit(candidates[selection_]);
            // The commit has changed the line, so the earlier position no longer describes it. A
            // choice that still leaves a Head has settled no command.
            auto settled = this->completer().position(chips_, buffer_);
            if (auto* slot = std::get_if<CommandCompleter::Slot>(&settled))
                return slot->command;
            return std::nullopt;
        }
        if (!verb) {
            setMessage("No command called \"" + typed + "\"");
            return std::nullopt;
        }
    } else if (!verb) {
        setMessage(std::nullopt);
        return std::nullopt;
    }

    // The verb alone names its command without object, when it has one.
    if (auto command = completer.commandWithoutObject(*verb)) {
        // The buffer is kept, so words typed after the verb are read next as part of this
        // command's line.
        setChips({CommandChip::command(*command)});
        return command;
    }
    setMessage("\"" + *verb + "\" needs one of: " + joined(completer.objects(*verb), ", "));
    return std::nullopt;
}

std::string CommandBarModel::refusal(const AppCommand& command, const std::vector<std::string>& unclaimed) {
    // Only keywords that can be offered as fields are listed; greedy parameters and those without
    // a keyword are passed over. With "foo" and "bar" unclaimed and the keywords at and to, the
    // message reads "foo bar" belongs to no field. Possible: at, to.
    std::vector<std::string> keywords;
    for (const auto& parameter : command.parameters) {
        if (!parameter.isGreedy && parameter.keyword)
            keywords.push_back(*parameter.keyword);
    }
    if (keywords.empty())
        return "\"" + command.head() + "\" takes nothing more";
    return "\"" + joined(unclaimed, " ") + "\" belongs to no field. Possible: " + joined(keywords, ", ");
}

bool CommandBarModel::run() {
    auto settled = settleCommand();
    if (!settled)
        return false;
    // This local copy has to live to the end of the method, since binding points into it.
    auto bindings = this->bindings();
    const auto* binding = bindingOf(bindings, settled->id);
    if (!binding) {
        setMessage(settled->title + " is not available in this window.");
        return false;
    }
    // Asked before a value is committed, so a refusal leaves a partly typed value as it was.
    if (auto reason = binding->unavailableReason()) {
        setMessage(std::move(*reason));
        return false;
    }

    // Return takes the highlighted value for a partly typed one.
    auto candidates = this->candidates();
    auto position = completer().position(chips_, buffer_);
    auto* slot = std::get_if<CommandCompleter::Slot>(&position);
    // With nothing typed in the slot, the highlighted value is left alone and the command runs
    // with what is already there.
    if (slot && !CommandText::trimmed(slot->typed).empty() && selection_ < candidates.size() &&
        candidates[selection_].chip.as<CommandChip::Value>()) {
        commit(candidates[selection_]);
        position = completer().position(chips_, buffer_);
        slot = std::get_if<CommandCompleter::Slot>(&position);
    }
    if (!slot)
        return false;

    auto invocation = CommandReading(slot->tail, slot->command).invocation(slot->typed);
    // A refused line returns before it is recorded or cleared, so it can be corrected in place.
    if (!invocation.unclaimed.empty()) {
        setMessage(refusal(slot->command, invocation.unclaimed));
        return false;
    }

    // The typed phrase joins the entry as a text chip, because recall restores chips only and
    // empties the buffer.
    auto entry = concatenated({CommandChip::command(slot->command)}, slot->tail);
    auto phrase = CommandText::trimmed(slot->typed);
    if (!phrase.empty())
        entry.push_back(CommandChip::text(std::string(phrase)));
    remember(std::move(entry));
    auto run = binding->run;
    // The bar is emptied and closed before the command runs, so whatever the command does to the
    // bar is not wiped afterwards.
    reset();
    close();
    run(invocation.arguments);
    return true;
}

void CommandBarModel::remember(std::vector<CommandChip> entry) {
    history_.push_back(std::move(entry));
    // Drops the oldest entries. That shifts the indices, so a history position kept across it
    // would name another entry; run resets it right after.
    if (history_.size() > historyLimit)
        history_.erase(history_.begin(), history_.end() - static_cast<long>(historyLimit));
}

void CommandBarModel::reset() {
    setChips({});
    setBuffer("");
    historyPosition_.reset();
}

// The bar is emptied first, so an unknown id returns false and leaves it empty. An unknown keyword
// is only logged and skipped, and the result is still true.
bool CommandBarModel::seed(const CommandID& id, const std::vector<std::string>& keywords) {
    reset();
    auto bindings = this->bindings();
    const auto* binding = bindingOf(bindings, id);
    if (!binding)
        return false;
    const auto& command = binding->command;
    Chips chips{CommandChip::command(command)};
    for (const auto& keyword : keywords) {
        if (auto parameter = parameterWithKeyword(command, keyword)) {
            chips.push_back(CommandChip::keyword(*parameter));
            continue;
        }
        log_.notice({"seed of ", logPublic(id.rawValue), " names the keyword ", logPublic(keyword),
                     ", which it does not take; left out"});
    }
    setChips(std::move(chips));
    return true;
}

void CommandBarModel::seedWord(std::string word) {
    reset();
    setBuffer(std::move(word));
}

bool CommandBarModel::seedFilling(const CommandID& id, std::string_view keyword, CommandValue value) {
    seed(id, {});
    // No chips means that seed found no binding. Otherwise the first chip is the command, which
    // the cast below relies on.
    if (chips_.empty())
        return false;
    // This refers into chips_ and must not be used after setChips.
    const auto& command = chips_.front().as<CommandChip::Command>()->command;
    auto parameter = parameterWithKeyword(command, keyword);
    // An unknown keyword returns false but leaves the seeded command in the bar.
    if (!parameter)
        return false;
    auto chips = chips_;
    chips.push_back(CommandChip::keyword(*parameter));
    chips.push_back(CommandChip::value(*parameter, std::move(value)));
    setChips(std::move(chips));
    return true;
}

} // namespace tolmo
