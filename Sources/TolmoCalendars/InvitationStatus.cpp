/*
 * Translates answers between the enum and their two spellings by way of one table. Incoming text
 * is upper-cased and compared with the iCalendar column alone, which covers Google's spelling too
 * because the two differ only in case; a new row must keep that true.
 */
#include "TolmoCalendars/InvitationStatus.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tolmo {
namespace {

struct Spelling {
    std::string_view google;
    std::string_view iCalendar;
};

constexpr std::array<std::pair<InvitationStatus, Spelling>, 3> answers{{
    {InvitationStatus::accepted, {"accepted", "ACCEPTED"}},
    {InvitationStatus::tentative, {"tentative", "TENTATIVE"}},
    {InvitationStatus::declined, {"declined", "DECLINED"}},
}};

std::string upperCased(std::string_view text) {
    std::string upper(text);
    // Only a to z are changed, independent of the locale; other bytes pass through.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

} // namespace

std::optional<InvitationStatus> invitationStatus(std::string_view text) {
    const std::string upper = upperCased(text);
    for (const auto& [status, spelling] : answers)
        if (upper == spelling.iCalendar)
            return status;
    return std::nullopt;
}

std::string googleResponseStatus(InvitationStatus status) {
    for (const auto& [answer, spelling] : answers)
        if (answer == status)
            return std::string(spelling.google);
    // Reached only by a value that has no row in the table.
    return {};
}

std::string iCalendarStatus(std::string_view googleStatus) {
    // Upper-casing alone would give "NEEDSACTION", without the hyphen.
    if (googleStatus == "needsAction")
        return "NEEDS-ACTION";
    return upperCased(googleStatus);
}

} // namespace tolmo
