#pragma once

#include "TolmoCommandBar/CommandCandidate.h"
#include "TolmoCommandBar/CommandChip.h"
#include "TolmoCommandBar/CommandCompleter.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoCommon/Commands/AppCommand.h"
#include "TolmoCommon/Commands/CommandBinding.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Commands/CommandValue.h"
#include "TolmoCommon/Log.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// The state of a main window's command bar and everything the bar does with it: typed text turned into
// chips, the highlighted candidate, the commands run before, the one-line refusal, and the run of the
// settled command through the window's binding. Main thread only. It does not know whether it is shown:
// it only asks to be closed, through `close`.
class CommandBarModel {
public:
    using Bindings = std::function<std::vector<CommandBinding>()>;

    // The candidates the view shows; the highlight never leaves them, so Return never takes a candidate
    // the user cannot see.
    static constexpr std::size_t shownCandidates = 8;
    static constexpr std::size_t historyLimit = 50;

    explicit CommandBarModel(Bindings bindings, Log log = Log("CommandBarModel"));

    // Observed: each changes() notification follows a change of one of these four.
    const std::vector<CommandChip>& chips() const { return chips_; }
    const std::string& buffer() const { return buffer_; }
    // Every assignment, even of the text already there, moves the highlight to the first candidate and
    // clears the refusal.
    void setBuffer(std::string text);
    std::size_t selection() const { return selection_; }
    const std::optional<std::string>& message() const { return message_; }
    ChangeSignal& changes() { return changes_; }

    // The completer's candidates for the chips and the buffer, read live from the bindings.
    std::vector<CommandCandidate> candidates() const;

    // Tab: lays down the verb several commands share, or takes the highlighted candidate.
    bool commitSelected();
    // The arrows: moves the highlight, or browses the commands run before (up on an empty bar).
    void moveSelection(int step);
    // Backspace in an empty field: the last chip becomes the typed text again.
    void uncommitLast();
    // Return: runs the command the line names, or leaves a refusal in `message`; true only when a binding
    // ran. The bar is reset and asked to close before the command runs, so the command may open it again.
    bool run();
    // Empties the bar; the history stays.
    void reset();

    // Resets, then lays down the command and keyword chips for the named keywords of its parameters. False,
    // and an empty bar, when no binding has the command; a keyword it does not take is logged and left out.
    bool seed(const CommandID& id, const std::vector<std::string>& keywords);
    // Resets, then types the word.
    void seedWord(std::string word);
    // Resets, then lays down the command, the keyword and the value for it; false when either is missing.
    bool seedFilling(const CommandID& id, std::string_view keyword, CommandValue value);

    // Called anew at every use; the shell replaces both after construction.
    Bindings bindings;
    std::function<void()> close = [] {};

private:
    CommandCompleter completer() const;
    bool layDownSharedVerb();
    void commit(const CommandCandidate& candidate);
    void recall(int step);
    std::optional<AppCommand> settleCommand();
    void remember(std::vector<CommandChip> entry);

    static std::vector<CommandChip> placed(const CommandChip& chip, std::string_view typed);
    static std::string refusal(const AppCommand& command, const std::vector<std::string>& unclaimed);

    void setChips(std::vector<CommandChip> chips);
    void setSelection(std::size_t selection);
    void setMessage(std::optional<std::string> message);

    std::vector<CommandChip> chips_;
    std::string buffer_;
    std::size_t selection_ = 0;
    std::optional<std::string> message_;
    std::vector<std::vector<CommandChip>> history_; // oldest first
    std::optional<std::size_t> historyPosition_;    // while browsing
    ChangeSignal changes_;
    Log log_;
};

} // namespace tolmo
