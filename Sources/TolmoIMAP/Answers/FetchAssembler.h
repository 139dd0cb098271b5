#pragma once

#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/Server/MailServerValues.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tolmo::imap {

// Turns the FETCH events of one UID FETCH into messages and whole-message bodies by UID. Made empty before
// the command is sent, fed only that command's events, read after its tagged OK.
//
// A message counts once its response has ended and named a UID: a response without one (an unsolicited flag
// update) leaves no trace. A body is filed at the end of its message, so a BODY[] that arrives before the UID
// attribute is kept. A response the parser could not read whole is not taken: it goes to `failed` so that
// the caller can log it and pass over that message.
struct FetchAssembler {
    std::vector<FetchedMessage> messages; // in the order their responses ended
    std::map<std::int64_t, Bytes> bodies;
    std::vector<FetchFailedEnd> failed;

    void apply(const Response& event);

    // An INTERNALDATE as the instant it names; none when it names no date the time point can hold.
    static std::optional<std::chrono::system_clock::time_point> date(const InternalDate& date);

private:
    FetchedMessage current_;
    std::optional<std::int64_t> currentUID_;
    std::optional<StreamedSection> streamKind_;
    Bytes streamed_;
    std::optional<Bytes> currentBody_; // BODY[] of the message being read, filed at its end

    void applyAttribute(const FetchAttribute& attribute);
    void endSection();
};

} // namespace tolmo::imap
