#pragma once

// Answers invitations that arrive by mail, at the event in the user's Google Calendar (no reply is mailed),
// and records the answer on the stored event once Google has taken it. Writes no log lines.

#include "TolmoCalendars/CalendarSync.h"
#include "TolmoCommon/InvitationAnswering.h"
#include "TolmoShared/Error.h"
#include "TolmoStore/MailStore.h"

namespace tolmo {

class InvitationError final : public Error {
public:
    enum class Kind { eventNotFound, notAGuest, unknownAnswer };

    static InvitationError eventNotFound();
    static InvitationError notAGuest();
    static InvitationError unknownAnswer();

    Kind kind() const { return kind_; }
    std::string typeName() const override { return "InvitationService.InvitationError"; }
    friend bool operator==(const InvitationError& a, const InvitationError& b) { return a.kind_ == b.kind_; }

private:
    InvitationError(Kind kind, const std::string& sentence) : Error(sentence), kind_(kind) {}
    Kind kind_;
};

class InvitationService final : public InvitationAnswering {
public:
    InvitationService(CalendarStore calendars, MailStore mail, CalendarSync::ClientFactory client);

    // The stored answer in the iCalendar spelling ("ACCEPTED"); none when nothing is stored or the store fails.
    boost::asio::awaitable<std::optional<std::string>> response(std::string uid, std::int64_t accountID) override;
    // `status`: "ACCEPTED", "TENTATIVE" or "DECLINED" (Google's spelling is taken too). Sent only when the
    // Google event lists the user as a guest; the stored event changes only after Google took the answer.
    boost::asio::awaitable<void> answer(std::string status, std::string uid, std::int64_t accountID) override;

private:
    CalendarStore calendars_;
    MailStore mail_;
    CalendarSync::ClientFactory client_;
};

} // namespace tolmo
