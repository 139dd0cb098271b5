/*
 * Turns an untagged STATUS into a folder path with its counters, refusing one that lacks either of
 * the two counters it requires.
 */
#include "TolmoIMAP/Answers/StatusAnswer.h"

namespace tolmo::imap {

std::optional<AnsweredStatus> answeredStatus(const Response& response) {
    const auto* answer = std::get_if<StatusResponse>(&response);
    if (!answer || !answer->messages || !answer->uidValidity)
        return std::nullopt;
    FolderStatus status;
    status.uidValidity = *answer->uidValidity;
    status.messageCount = *answer->messages;
    // An unanswered counter is not assigned, so status keeps the default FolderStatus gives it.
    if (answer->unseen)
        status.unseenCount = *answer->unseen;
    if (answer->uidNext)
        status.uidNext = *answer->uidNext;
    status.highestModSeq = answer->highestModSeq;
    status.mailboxID = answer->mailboxID;
    return AnsweredStatus{textOf(answer->mailbox), status};
}

} // namespace tolmo::imap
