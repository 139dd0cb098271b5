/*
 * Picks the mailbox's state out of untagged responses given one at a time: the count from EXISTS,
 * the rest from the codes of OK lines. An item not answered stays absent, and the count stays 0.
 */
#include "TolmoIMAP/Answers/ExamineAnswer.h"

#include "TolmoShared/Overloaded.h"

namespace tolmo::imap {

void ExamineAnswer::read(const Response& response) {
    if (const auto* exists = std::get_if<ExistsResponse>(&response)) {
        messageCount = exists->count;
        return;
    }
    const auto* status = std::get_if<UntaggedStatus>(&response);
    // A code on a NO or BAD line is passed over.
    if (!status || status->status != Status::ok || !status->text.code)
        return;
    std::visit(Overloaded{
                   [this](const UIDValidityCode& code) { uidValidity = code.value; },
                   [this](const UIDNextCode& code) { uidNext = code.value; },
                   [this](const HighestModSeqCode& code) { highestModSeq = code.value; },
                   [this](const MailboxIDCode& code) { mailboxID = code.id; },
                   [](const auto&) {},
               },
               *status->text.code);
}

} // namespace tolmo::imap
