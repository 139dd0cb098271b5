#pragma once

#include "TolmoCommon/ChangeSignal.h"

#include <boost/asio/awaitable.hpp>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace tolmo {

struct ConfirmationRequest {
    std::string title;        // the question
    std::string message;      // the explanation under it
    std::string secondLabel;  // the second button
    std::string confirmLabel; // the confirming button
    bool isDestructive = false;
    // When present, the sheet offers a check box with this label to stop being asked.
    std::optional<std::string> stopAskingLabel;

    bool operator==(const ConfirmationRequest&) const = default;
};

enum class ConfirmationAnswer {
    yes,    // the confirming button, or the default key
    second, // the second button
    no,     // dismissed with the cancel key
};

struct ConfirmationOutcome {
    ConfirmationAnswer answer = ConfirmationAnswer::no;
    // The check box, when the request offered one.
    std::optional<bool> stopsAsking;

    bool operator==(const ConfirmationOutcome&) const = default;
};

// The one queue of yes-or-no questions to the user: first asked, first answered, one at a time, by one
// sheet that shows `question()`. Lives on the main thread; every member is called there.
class Confirmations {
public:
    struct Question {
        int id = 0;
        ConfirmationRequest request;
        bool operator==(const Question&) const = default;
    };

    Confirmations() = default;
    Confirmations(const Confirmations&) = delete;
    Confirmations& operator=(const Confirmations&) = delete;

    // Queues the question and waits until it is answered. Never fails; cancelling the caller neither
    // removes the question nor ends the wait early, and nothing times out.
    boost::asio::awaitable<ConfirmationOutcome> ask(ConfirmationRequest request);

    // The question at the head, the one to show; absent when none waits.
    std::optional<Question> question() const;

    // Answers the head question when it has this id, else does nothing (a sheet answered twice never
    // answers the next question). The caller resumes after this returns.
    void answer(int id, ConfirmationAnswer answer, bool stopsAsking);

    // Notified whenever question() changes.
    ChangeSignal& changes() { return changes_; }

private:
    struct Waiting {
        Question question;
        std::function<void(ConfirmationOutcome)> resume;
    };

    std::deque<Waiting> waiting_;
    int nextNumber_ = 0;
    ChangeSignal changes_;
};

} // namespace tolmo
