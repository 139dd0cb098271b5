/*
 * Turns the exception of a failed gesture into the one sentence the user reads, chosen by the kind
 * of error.
 */
#include "TolmoMail/Viewer/GestureFailure.h"

#include "TolmoMail/Engine/Actions/ActionError.h"

namespace tolmo::GestureFailure {

std::string sentence(const std::exception& error, const std::string& action) {
    // The pointer form of the cast gives null for any other exception type instead of throwing.
    const auto* actionError = dynamic_cast<const ActionError*>(&error);
    if (actionError == nullptr)
        return action + " did not go through: the mail on this computer could not be updated.";
    // When the error has no name and the action is "Archive", a refusal reads "Archive did not go
    // through; the message is back as it was."
    const std::string name = actionError->action().value_or(action);
    // Without a default label, a compiler that checks switches over enums can point out a case
    // added later.
    switch (actionError->which()) {
    case ActionError::Case::refused:
        return name + " did not go through; the message is back as it was.";
    case ActionError::Case::notAnswered:
        return name + " did not go through: the server did not answer. The message is back as it was.";
    case ActionError::Case::folderChanged:
        return name + " did not go through: the folder changed on the server. Get new mail, then try again.";
    case ActionError::Case::sourceKept:
        return name +
               " did not go through: the original would not leave its account, so its copy was taken back.";
    case ActionError::Case::gone:
        return "The message is no longer in this folder.";
    case ActionError::Case::cannotUndo:
        return "This move cannot be undone: the server did not say where the message went.";
    case ActionError::Case::noDestination:
        return action + " did not go through: the folder is no longer there.";
    case ActionError::Case::inBothPlaces:
        return "The message is now in both accounts: the original would not leave its account.";
    }
    // Reached by a value that no case above handles, so that a sentence is returned then too.
    return action + " did not go through: the mail on this computer could not be updated.";
}

} // namespace tolmo::GestureFailure
