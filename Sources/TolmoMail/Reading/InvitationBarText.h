#pragma once

// The invitation bar's text: its title and lines, and the three answers with the attendee status each
// sends, in the iCalendar spelling the calendar's stored responses come back in. A stored response names
// an answer only when it is exactly one of the three statuses.

#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMail/Reading/ReadingDates.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

struct InvitationBarText {
    struct Answer {
        std::string_view title;
        std::string_view status;
    };
    static constexpr std::array<Answer, 3> answers{
        {{"Accept", "ACCEPTED"}, {"Maybe", "TENTATIVE"}, {"Decline", "DECLINED"}}};

    std::string title;                 // the summary, or "Invitation"
    std::optional<std::string> start;  // only with a start
    std::optional<std::string> answer; // "Your answer: " and the chosen answer's title

    static InvitationBarText of(const CalendarInvitation& invitation,
                                const std::optional<std::string>& response, const ReadingDates& dates);
    // The answer whose status is the response; none for any other text.
    static const Answer* chosen(const std::optional<std::string>& response);

    friend bool operator==(const InvitationBarText&, const InvitationBarText&) = default;
};

} // namespace tolmo
