/*
 * Builds the texts of the invitation bar from the invitation and the stored response.
 */
#include "TolmoMail/Reading/InvitationBarText.h"

namespace tolmo {

// Returns a pointer into `answers`, or null when there is no response or its status matches none;
// the comparison is exact, case included.
const InvitationBarText::Answer* InvitationBarText::chosen(const std::optional<std::string>& response) {
    if (!response)
        return nullptr;
    for (const auto& answer : answers)
        if (answer.status == *response)
            return &answer;
    return nullptr;
}

InvitationBarText InvitationBarText::of(const CalendarInvitation& invitation,
                                        const std::optional<std::string>& response,
                                        const ReadingDates& dates) {
    InvitationBarText text;
    text.title = invitation.summary.empty() ? "Invitation" : invitation.summary;
    // Without a start or a recognised answer, that field keeps its default.
    if (invitation.start)
        text.start = dates.start(*invitation.start);
    if (const auto* answer = chosen(response))
        text.answer = "Your answer: " + std::string(answer->title);
    return text;
}

} // namespace tolmo
