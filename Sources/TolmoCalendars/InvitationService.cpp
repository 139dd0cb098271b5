/*
 * Looks up and sends the user's answer to an invitation, identified by event UID and account.
 * `response` reads the store alone, while `answer` fetches the event from Google, since both the
 * guest check and the reply work on that fetched event. The steps of `answer` are ordered so that
 * an unknown status fails before any store or network call, and the stored event is touched last.
 */
#include "TolmoCalendars/InvitationService.h"

#include "TolmoCalendars/InvitationStatus.h"

#include <algorithm>

namespace tolmo {
namespace asio = boost::asio;

InvitationError InvitationError::eventNotFound() {
    return {Kind::eventNotFound,
            "The event is not in your Google Calendar yet. Try again after the calendar has synced."};
}

InvitationError InvitationError::notAGuest() {
    return {Kind::notAGuest,
            "You are not on the guest list of this event in your Google Calendar, so there is no answer to send."};
}

InvitationError InvitationError::unknownAnswer() {
    return {Kind::unknownAnswer, "An invitation can only be accepted, declined or answered with maybe."};
}

InvitationService::InvitationService(CalendarStore calendars, MailStore mail, CalendarSync::ClientFactory client)
    : calendars_(calendars), mail_(std::move(mail)), client_(std::move(client)) {}

asio::awaitable<std::optional<std::string>> InvitationService::response(std::string uid, std::int64_t accountID) {
    std::optional<std::pair<EventRecord, CalendarRecord>> stored;
    try {
        stored = co_await calendars_.event(uid, accountID);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!stored || !stored->first.ownResponse)
        co_return std::nullopt;
    // The store holds Google's spelling, which is what `answer` writes there, so it is converted
    // on the way out.
    co_return iCalendarStatus(*stored->first.ownResponse);
}

asio::awaitable<void> InvitationService::answer(std::string status, std::string uid, std::int64_t accountID) {
    const auto answer = invitationStatus(status);
    if (!answer)
        throw InvitationError::unknownAnswer();
    const auto accounts = co_await mail_.accounts();
    const auto account = std::find_if(accounts.begin(), accounts.end(),
                                      [&](const AccountRecord& candidate) { return candidate.id == accountID; });
    // An account that is no longer stored is reported like a missing event, with the same sentence
    // to the user.
    if (account == accounts.end())
        throw InvitationError::eventNotFound();
    const auto stored = co_await calendars_.event(uid, accountID);
    // An event that has not been synced yet is looked for in the account's primary calendar, so an
    // invitation can be answered before its event is stored.
    const std::string calendarID = stored ? stored->second.googleID : "primary";
    const GoogleCalendarClient google = client_(*account);
    const auto event = co_await google.event(calendarID, uid);
    if (!event)
        throw InvitationError::eventNotFound();
    // Without the user's own entry Google would take the unchanged list and report success.
    const auto& attendees = event->attendees;
    if (!attendees || std::none_of(attendees->begin(), attendees->end(),
                                   [](const GoogleEvent::Attendee& attendee) { return attendee.isOwn(); }))
        throw InvitationError::notAGuest();
    const std::string googleStatus = googleResponseStatus(*answer);
    co_await google.respond(*event, calendarID, googleStatus);
    // An exception from `respond` skips this write and the old answer stays. An event absent from
    // the store has no row to update, and the answer then lives at Google alone.
    if (stored && stored->first.id)
        co_await calendars_.setOwnResponse(googleStatus, *stored->first.id);
}

} // namespace tolmo
