/*
 * Checks how calendar text becomes an invitation: which lines give its method, UID, summary and
 * start, and which text gives none at all. Most cases build a small calendar with event() and pass
 * it to CalendarInvitation::read, while the last one takes the text from a parsed message. Starts
 * are compared as whole seconds since the epoch through secondsOf(), so one table can mix times
 * with unreadable dates.
 */
#include "MIMETestSupport.h"
#include "TolmoMIME/CalendarInvitation.h"
#include "TolmoMIME/MIMEMessage.h"

#include <gtest/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

using namespace tolmo;

namespace {

// An empty date reads as -1, so tables write -1 for "no date" and cannot use the second just
// before the epoch as a real time.
long long secondsOf(const std::optional<CalendarInvitation::Date>& date) {
    return date ? std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count() : -1;
}

// Midnight of a day in the current zone, the way the invitation reads a bare date.
long long localMidnight(int year, int month, int day) {
    // ICU calls do nothing once the status holds a failure, so it has to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone that createDefault() allocates and deletes it, so it must not
    // be freed here.
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.clear();
    // ICU counts months from 0: January goes in as 0.
    calendar.set(year, month - 1, day, 0, 0, 0);
    // ICU times are in milliseconds.
    return static_cast<long long>(calendar.getTime(status) / 1000);
}

// The closing newline lets a case append a second event or put lines such as METHOD in front.
std::string event(const std::string& lines) {
    return "BEGIN:VCALENDAR\nBEGIN:VEVENT\n" + lines + "\nEND:VEVENT\nEND:VCALENDAR\n";
}

TEST(CalendarInvitation, readsMethodUIDSummaryAndStart) {
    // Folding is undone by dropping the line break and the one blank after it: "abc", "def" on two
    // lines is the UID "abcdef". Property names match in any case, and the method is raised to
    // upper case.
    auto invitation = CalendarInvitation::read("BEGIN:VCALENDAR\r\nMETHOD:request\r\nBEGIN:VEVENT\r\nuid:"
                                               "abc\r\n def\r\nSUMMARY:Lunch\\, then talk\\nRoom 4\r\n"
                                               "DTSTART:20240105T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(invitation.has_value());
    EXPECT_EQ(invitation->method, "REQUEST");
    EXPECT_TRUE(invitation->asksForAnswer());
    EXPECT_EQ(invitation->uid, "abcdef");
    EXPECT_EQ(invitation->summary, "Lunch, then talk Room 4");
    EXPECT_EQ(secondsOf(invitation->start), 1704448800);
}

TEST(CalendarInvitation, takesOnlyTheFirstEventAndItsFirstValues) {
    // A case without a uid expects no invitation at all, so its summary and method are not
    // compared.
    struct Case {
        std::string name;
        std::string ics;
        std::optional<std::string> uid;
        std::string summary;
        std::string method;
    };
    const Case cases[] = {
        {"no uid", event("SUMMARY:x"), std::nullopt, "", ""},
        {"empty uid", event("UID:"), std::nullopt, "", ""},
        {"uid in a todo", "BEGIN:VTODO\nUID:t\nEND:VTODO\n", std::nullopt, "", ""},
        {"uid before the event", "UID:early\nBEGIN:VEVENT\nSUMMARY:s\nEND:VEVENT\n", std::nullopt, "", ""},
        {"repeated property", event("UID:one\nUID:two\nSUMMARY:first\nSUMMARY:second"), "one", "first", ""},
        {"second event ignored", event("UID:one") + "BEGIN:VEVENT\nUID:two\nSUMMARY:late\nEND:VEVENT\n",
         "one", "", ""},
        {"alarm lines count", event("BEGIN:VALARM\nUID:alarm\nEND:VALARM\nUID:event"), "alarm", "", ""},
        {"cancel", "METHOD:CANCEL\n" + event("UID:x"), "x", "", "CANCEL"},
        {"last method wins", "METHOD:PUBLISH\n" + event("UID:x\nMETHOD:Request"), "x", "", "REQUEST"},
        // an escaped backslash before "n" is no line break
        {"escaped backslash", event("UID:x\nSUMMARY:C:\\\\new\\;c\\nd\\x"), "x", "C:\\new;c d\\x", ""},
        {"value keeps colons and case", event("UID:Mixed:Case:ID"), "Mixed:Case:ID", "", ""},
        {"tab folding", event("UID:ab\n\tcd"), "abcd", "", ""},
    };
    for (const Case& c : cases) {
        auto invitation = CalendarInvitation::read(c.ics);
        ASSERT_EQ(invitation.has_value(), c.uid.has_value()) << c.name;
        if (!invitation)
            continue;
        EXPECT_EQ(invitation->uid, *c.uid) << c.name;
        EXPECT_EQ(invitation->summary, c.summary) << c.name;
        EXPECT_EQ(invitation->method, c.method) << c.name;
        EXPECT_EQ(invitation->asksForAnswer(), c.method == "REQUEST") << c.name;
    }
}

// Ten o'clock on 5 January 2024 is 09:00 UTC in Berlin (1704445200) and 15:00 UTC in New York
// (1704466800).
TEST(CalendarInvitation, readsStartsInTheirZones) {
    const std::pair<std::string, long long> cases[] = {
        {"DTSTART;TZID=\"Europe/Berlin\":20240105T100000", 1704445200},
        {"DTSTART;TZID=Europe/Berlin:20240105T100000", 1704445200},
        {"DTSTART;X-A=b;tzid=America/New_York:20240105T100000", 1704466800},
        {"DTSTART:20240105T100000Z", 1704448800},
        {"DTSTART;VALUE=DATE:20240105", localMidnight(2024, 1, 5)},
        {"DTSTART:2024-01-05", -1},
        {"DTSTART:20241305T100000Z", -1},
        // years the time point cannot hold are no date, never a wrapped one
        {"DTSTART:40480210T100000Z", -1},
        {"DTSTART;TZID=Europe/Berlin:16000101T000000", -1},
    };
    for (const auto& [line, seconds] : cases) {
        auto invitation = CalendarInvitation::read(event("UID:x\n" + line));
        // A start that cannot be read costs only the start: the invitation itself must still be
        // there.
        ASSERT_TRUE(invitation.has_value()) << line;
        EXPECT_EQ(secondsOf(invitation->start), seconds) << line;
    }
    // An unknown zone reads as the current zone.
    auto unknown = CalendarInvitation::date("20240105T100000", "TZID=Mars/Olympus");
    auto local = CalendarInvitation::date("20240105T100000", "");
    // Two empty dates would compare equal, so the date must exist before the comparison means
    // anything.
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown, local);
}

TEST(CalendarInvitation, readsTheCalendarPartOfAMessage) {
    MIMEMessage message(bytesOf(tolmo::testing::fixture("invitation.eml")));
    const MIMEPart* calendar = nullptr;
    for (const MIMEPart* part : message.root.allParts()) {
        // With several calendar parts the last one is taken, as the loop does not stop at a match.
        if (part->contentType.value == "text/calendar")
            calendar = part;
    }
    ASSERT_NE(calendar, nullptr);
    auto invitation = CalendarInvitation::read(*calendar->text());
    ASSERT_TRUE(invitation.has_value());
    EXPECT_EQ(invitation->uid, "abc-123@example.com");
    EXPECT_EQ(invitation->summary, "Planning, Q1 Room 4");
    EXPECT_EQ(secondsOf(invitation->start), 1704445200);
    EXPECT_TRUE(invitation->asksForAnswer());
}

} // namespace
