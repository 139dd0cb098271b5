#pragma once

// The answers a user gives to an invitation, and the two spellings they travel in: the mail views use the
// iCalendar one ("ACCEPTED"), Google Calendar its own ("accepted").

#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

enum class InvitationStatus { accepted, tentative, declined };

// Either spelling, in any case; none for anything else ("needsAction" is no answer a user gives).
std::optional<InvitationStatus> invitationStatus(std::string_view text);
std::string googleResponseStatus(InvitationStatus status);
// A response status as Google stores it ("needsAction" included), in the iCalendar spelling
// ("NEEDS-ACTION"); an unknown status upper-cased.
std::string iCalendarStatus(std::string_view googleStatus);

} // namespace tolmo
