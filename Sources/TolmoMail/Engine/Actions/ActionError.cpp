/*
 * Words the failures of a gesture as sentences for the user and pairs them with a case that code
 * can test. The factories that take an action open the sentence with it and keep it in the error;
 * the others store none.
 */
#include "TolmoMail/Engine/Actions/ActionError.h"

namespace tolmo {

ActionError ActionError::refused(std::string action) {
    // Composed before the call below, since action is moved from there and the order in which
    // arguments are evaluated is not fixed.
    std::string sentence = action + " did not go through; the message is back as it was.";
    return ActionError(Case::refused, std::move(action), sentence);
}

ActionError ActionError::notAnswered(std::string action) {
    // Cut short while waiting is no proof that nothing happened: the server may have done the write.
    std::string sentence = action +
                           " did not finish in time and may still have reached the server. The message "
                           "is shown as it was until the next Get new mail.";
    return ActionError(Case::notAnswered, std::move(action), sentence);
}

ActionError ActionError::folderChanged(std::string action) {
    std::string sentence =
        action + " did not go through: the folder changed on the server. Get new mail, then try again.";
    return ActionError(Case::folderChanged, std::move(action), sentence);
}

ActionError ActionError::sourceKept(std::string action) {
    std::string sentence =
        action + " did not go through: the original would not leave its account, so its copy was taken back.";
    return ActionError(Case::sourceKept, std::move(action), sentence);
}

ActionError ActionError::gone() {
    // No action is stored, so two of these compare equal whichever gesture raised them.
    return ActionError(Case::gone, std::nullopt, "The message is no longer in this folder.");
}

ActionError ActionError::cannotUndo() {
    return ActionError(Case::cannotUndo, std::nullopt,
                       "This move cannot be undone: the server did not say where the message went.");
}

ActionError ActionError::noDestination() {
    return ActionError(Case::noDestination, std::nullopt, "The folder is no longer there.");
}

ActionError ActionError::inBothPlaces() {
    return ActionError(Case::inBothPlaces, std::nullopt,
                       "The message is now in both accounts: the original would not leave its account.");
}

ActionError ActionError::maybeInBothPlaces() {
    // Shares its case with inBothPlaces(), so which() and operator== cannot tell the two apart;
    // only the sentence differs.
    return ActionError(Case::inBothPlaces, std::nullopt,
                       "The message may now be in both accounts: a step of the move was not answered in "
                       "time. Get new mail to see where it is.");
}

} // namespace tolmo
