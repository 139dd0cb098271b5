/*
 * Reads a meeting invitation out of iCalendar text. `read` joins the folded lines, gathers the
 * first event's properties into a map under upper-cased names, and fills the result from that map
 * once the whole text has been scanned. The start goes through `date`, which picks a pattern from
 * the shape of the value and asks `zoneNamed` for a zone when the value is neither a plain date
 * nor UTC.
 */
#include "TolmoMIME/CalendarInvitation.h"

#include "TolmoMIME/DatePattern.h"
#include "TolmoMIME/ICUString.h"
#include "TolmoMIME/UnicodeText.h"
#include "TolmoShared/TextPieces.h"

#include <map>
#include <memory>
#include <unicode/timezone.h>
#include <utility>
#include <vector>

namespace tolmo {

namespace {

// Text escapes read in one pass from the left, so an escaped backslash never starts another escape
// (backslash, backslash, "n" reads as a backslash and an "n"); a line break escape reads as a blank.
std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Zero stands for the end of the text, so a backslash in last place is kept as it is.
        char next = i + 1 < value.size() ? value[i + 1] : 0;
        if (value[i] == '\\' && (next == 'n' || next == ',' || next == ';' || next == '\\')) {
            out.push_back(next == 'n' ? ' ' : next);
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view parameters) {
    for (std::string_view piece : nonEmptyPieces(parameters, ';')) {
        if (UnicodeText::uppercased(piece.substr(0, 5)) != "TZID=")
            continue;
        std::string_view id = piece.substr(5);
        while (!id.empty() && id.front() == '"')
            id.remove_prefix(1);
        while (!id.empty() && id.back() == '"')
            id.remove_suffix(1);
        icu::UnicodeString name = ICUString::fromUTF8(id);
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
        // ICU answers an unrecognised name with its unknown zone, which behaves as GMT; null
        // instead lets `date` fall back to the default zone.
        if (!zone || *zone == icu::TimeZone::getUnknown())
            return nullptr;
        return zone;
    }
    return nullptr;
}

} // namespace

std::optional<CalendarInvitation> CalendarInvitation::read(std::string_view ics) {
    std::string text(ics);
    // Line ends become LF first, because the folds below are matched as LF and a blank or tab:
    // "SUMM", CR LF, blank, "ARY" joins to "SUMMARY".
    replaceAll(text, "\r\n", "\n");
    replaceAll(text, "\n ", "");
    replaceAll(text, "\n\t", "");

    std::map<std::string, std::pair<std::string, std::string>> properties;
    bool inEvent = false;
    std::string method;
    for (std::string_view line : nonEmptyPieces(text, '\n')) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view head = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        std::vector<std::string_view> headPieces = nonEmptyPieces(head, ';');
        std::string name = headPieces.empty() ? std::string() : UnicodeText::uppercased(headPieces.front());
        std::size_t semicolon = head.find(';');
        std::string_view parameters =
            semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1);

        if (name == "METHOD") {
            method = UnicodeText::uppercased(value);
        } else if (name == "BEGIN" && UnicodeText::uppercased(value) == "VEVENT") {
            // A later event finds the map filled and is passed over, so its values don't mix with
            // the first's.
            inEvent = properties.empty();
        } else if (name == "END" && UnicodeText::uppercased(value) == "VEVENT") {
            inEvent = false;
        } else if (inEvent) {
            // The first value of a name stays, so the SUMMARY of an alarm nested further down does
            // not replace the event's.
            properties.try_emplace(name, std::string(parameters), std::string(value));
        }
    }

    auto uid = properties.find("UID");
    if (uid == properties.end() || uid->second.second.empty())
        return std::nullopt;
    CalendarInvitation invitation;
    invitation.method = std::move(method);
    invitation.uid = uid->second.second;
    if (auto summary = properties.find("SUMMARY"); summary != properties.end()) {
        invitation.summary = unescaped(summary->second.second);
    }
    if (auto start = properties.find("DTSTART"); start != properties.end()) {
        invitation.start = date(start->second.second, start->second.first);
    }
    return invitation;
}

std::optional<CalendarInvitation::Date> CalendarInvitation::date(std::string_view value,
                                                                 std::string_view parameters) {
    std::unique_ptr<icu::TimeZone> zone;
    std::u16string_view pattern;
    // Eight characters, as in "20250314", mean a date without a time; the zone stays null here and
    // is filled in below.
    if (value.size() == 8) {
        pattern = u"yyyyMMdd";
    } else if (!value.empty() && value.back() == 'Z') {
        pattern = u"yyyyMMdd'T'HHmmss'Z'";
        // The quoted Z in the pattern is matched as a letter and sets no zone, so UTC has to be
        // given here.
        zone.reset(icu::TimeZone::createTimeZone("UTC"));
    } else {
        pattern = u"yyyyMMdd'T'HHmmss";
        zone = zoneNamed(parameters);
    }
    if (!zone)
        zone.reset(icu::TimeZone::createDefault());
    return DatePattern(pattern, *zone).read(value);
}

} // namespace tolmo
