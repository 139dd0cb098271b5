#pragma once

#include "TolmoShared/Error.h"

#include <optional>
#include <string>

namespace tolmo {

// Why a gesture on a message did not go through. The four cases that carry an action name the gesture by
// its fixed name (GestureNames.h); the mail views word each case for the user.
class ActionError : public Error {
public:
    enum class Case {
        refused,
        notAnswered,
        folderChanged,
        sourceKept,
        gone,
        cannotUndo,
        noDestination,
        inBothPlaces
    };

    static ActionError refused(std::string action);
    // Not answered in time: the write may have reached the server all the same.
    static ActionError notAnswered(std::string action);
    static ActionError folderChanged(std::string action);
    static ActionError sourceKept(std::string action);
    static ActionError gone();
    static ActionError cannotUndo();
    static ActionError noDestination();
    static ActionError inBothPlaces();
    // The same case, when nothing proves the copy was not made: a step of the transfer was never answered.
    static ActionError maybeInBothPlaces();

    Case which() const { return which_; }
    // The gesture name for the four cases that carry one.
    const std::optional<std::string>& action() const { return action_; }

    std::string typeName() const override { return "MailActions.ActionError"; }
    friend bool operator==(const ActionError& a, const ActionError& b) {
        return a.which_ == b.which_ && a.action_ == b.action_;
    }

private:
    ActionError(Case which, std::optional<std::string> action, const std::string& sentence)
        : Error(sentence), which_(which), action_(std::move(action)) {}

    Case which_;
    std::optional<std::string> action_;
};

} // namespace tolmo
