#pragma once

#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/Server/MailServerValues.h"

#include <optional>
#include <string>

namespace tolmo::imap {

struct AnsweredStatus {
    std::string path; // the mailbox name's bytes as sent
    FolderStatus status;

    friend bool operator==(const AnsweredStatus&, const AnsweredStatus&) = default;
};

// The folder and counters of one untagged STATUS (answering STATUS or LIST-STATUS alike); none for any other
// response, or for a status without MESSAGES or UIDVALIDITY.
std::optional<AnsweredStatus> answeredStatus(const Response& response);

} // namespace tolmo::imap
