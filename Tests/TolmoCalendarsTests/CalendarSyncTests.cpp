/*
 * Drives CalendarSync against a fake Google service and checks what ends up in the database and
 * which requests were sent. A pass reads the calendar list, then each calendar's events: in full
 * within a time window when there is no usable sync token, otherwise just the changes since the
 * stored token. Tests alter the fake between passes and compare stored rows and recorded queries.
 * The last tests need no server: they call the static functions that turn Google's times and
 * events into moments and records.
 */
#include "TolmoFakeGoogle/FakeCalendarService.h"
#include "TolmoCalendars/CalendarSync.h"
#include "TolmoGoogleTests/RESTHarness.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoTestSupport/AccountRecords.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace tolmo;
using namespace tolmo::testing;
using Json = nlohmann::json;

namespace {

constexpr double now = 1741176000; // 2025-03-05T12:00:00Z

// Builds a complete confirmed event as Google would send it. Fields in extra are merged last, so
// they add to the defaults or replace a default of the same name.
Json timed(const std::string& id, const std::string& start, const std::string& end, Json extra = Json::object()) {
    Json event = {{"id", id},
                  {"status", "confirmed"},
                  {"summary", "Event " + id},
                  {"start", {{"dateTime", start}}},
                  {"end", {{"dateTime", end}}},
                  {"iCalUID", id + "@google.com"}};
    event.update(extra);
    return event;
}

class CalendarSyncTest : public RESTHarness {
protected:
    CalendarSyncTest() {
        answer = [this](const FakeRequest& request) { return google.answer(request); };
    }

    // The data covers the optional fields too: "team" has neither colour nor primary flag, and
    // "holiday" has dates in place of times. The three guests of "standup" give three different
    // responses, so the stored one reveals which guest was read.
    void addTwoCalendars() {
        google.addCalendar({{"id", "ada"}, {"summary", "Ada"}, {"backgroundColor", "#9fe1e7"}, {"primary", true}},
                           {timed("standup", "2025-03-05T09:00:00+01:00", "2025-03-05T09:15:00+01:00",
                                  {{"attendees",
                                    {{{"email", "bob@example.com"}, {"responseStatus", "accepted"}},
                                     {{"email", "ada@example.com"}, {"self", true}, {"responseStatus", "tentative"}},
                                     {{"email", "ada@example.com"}, {"self", true}, {"responseStatus", "declined"}}}}}),
                            {{"id", "holiday"},
                             {"summary", "Holiday"},
                             {"start", {{"date", "2025-03-09"}}},
                             {"end", {{"date", "2025-03-10"}}}}});
        google.addCalendar({{"id", "team"}, {"summary", "Team"}},
                           {timed("review", "2025-03-06T15:00:00Z", "2025-03-06T16:00:00Z")});
    }

    void sync() { run([&] { return calendarSync->sync(account); }); }

    std::vector<CalendarRecord> calendars() {
        // Rows come in order of id, so index 0 is "ada" and index 1 is "team", the order in which
        // the first pass stored them.
        return scratch.database->writer().readNow(
            [](Connection& connection) { return RecordRows::fetchAll<CalendarRecord>(connection, "ORDER BY id"); });
    }
    // Keyed by Google's id alone, and emplace keeps the first of two equal keys. Event ids must
    // therefore differ between the calendars of a test, or the map's size would hide a row.
    std::map<std::string, EventRecord> events() {
        auto list = scratch.database->writer().readNow(
            [](Connection& connection) { return RecordRows::fetchAll<EventRecord>(connection, "ORDER BY id"); });
        std::map<std::string, EventRecord> byID;
        for (auto& event : list)
            byID.emplace(event.googleID, event);
        return byID;
    }
    // Lists the queries in the order of arrival. Tests index into it: a first pass over two
    // calendars fills 0 and 1, and the next pass starts at 2.
    std::vector<std::map<std::string, std::string>> eventQueries() {
        std::vector<std::map<std::string, std::string>> queries;
        for (const auto& request : server.requests())
            if (request.path().ends_with("/events"))
                queries.push_back(request.query());
        return queries;
    }
    std::size_t calendarListReads() {
        std::size_t count = 0;
        // The comparison adds 1 when it holds and 0 when it does not.
        for (const auto& request : server.requests())
            count += request.path() == "/calendar/v3/users/me/calendarList";
        return count;
    }

    FakeCalendarService google;
    ScratchStore scratch;
    // The function needs its full name because this member, also called account, hides it here.
    // The store must be declared above, since adding the account already uses it.
    AccountRecord account = run([&] { return scratch.store.addAccount(tolmo::testing::account(std::nullopt, "ada@example.com")); });
    // The sync gets a fixed time, so the window it asks for can be compared as exact text.
    std::shared_ptr<CalendarSync> calendarSync = std::make_shared<CalendarSync>(
        loop.get_executor(), CalendarStore(*scratch.database),
        [this](const AccountRecord&) { return GoogleCalendarClient(transport, token, server.address("/calendar/v3")); },
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(static_cast<long long>(now))); });
};

TEST_F(CalendarSyncTest, FirstPassStoresBothCalendarsAndTheirWindow) {
    addTwoCalendars();
    sync();

    const auto stored = calendars();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].googleID, "ada");
    EXPECT_EQ(stored[0].colour, "#9fe1e7");
    EXPECT_TRUE(stored[0].isPrimary);
    EXPECT_EQ(stored[0].syncToken, "ada-1");
    EXPECT_EQ(stored[1].googleID, "team");
    // Google sent no colour for this calendar, so the default is stored.
    EXPECT_EQ(stored[1].colour, "#3b6bf0");
    EXPECT_FALSE(stored[1].isPrimary);
    EXPECT_TRUE(stored[1].isShown);
    EXPECT_EQ(stored[1].syncToken, "team-1");

    const auto byID = events();
    ASSERT_EQ(byID.size(), 3u);
    const auto& standup = byID.at("standup");
    EXPECT_EQ(standup.calendarID, *stored[0].id);
    EXPECT_EQ(standup.startsAt, 1741161600); // 08:00 UTC
    // Fifteen minutes, or 900 seconds, after the start.
    EXPECT_EQ(standup.endsAt, 1741162500);
    EXPECT_FALSE(standup.isAllDay);
    EXPECT_EQ(standup.ownResponse, "tentative"); // the first attendee marked self
    EXPECT_EQ(standup.iCalUID, "standup@google.com");
    const auto& holiday = byID.at("holiday");
    EXPECT_TRUE(holiday.isAllDay);
    EXPECT_EQ(holiday.startsAt, 1741478400); // the dates themselves, whatever the zone of this pass
    EXPECT_EQ(holiday.endsAt, 1741564800);
    EXPECT_EQ(holiday.ownResponse, std::nullopt);
    EXPECT_EQ(byID.at("review").calendarID, *stored[1].id);

    const auto queries = eventQueries();
    ASSERT_EQ(queries.size(), 2u);
    for (const auto& query : queries) {
        // The window reaches from 30 days before the fixed time to 180 days after it.
        EXPECT_EQ(query.at("timeMin"), "2025-02-03T12:00:00Z");
        EXPECT_EQ(query.at("timeMax"), "2025-09-01T12:00:00Z");
        EXPECT_FALSE(query.contains("syncToken"));
    }
}

TEST_F(CalendarSyncTest, NextPassAppliesChangesByTokenAndDeletesCancelledEvents) {
    addTwoCalendars();
    sync();
    // A cancellation carries just the id and the status, with no times, so it has to be handled
    // before an event is turned into a record.
    google.change("ada", {{"id", "standup"}, {"status", "cancelled"}});
    google.change("ada", timed("lunch", "2025-03-07T12:00:00+01:00", "2025-03-07T13:00:00+01:00"));
    sync();

    const auto byID = events();
    EXPECT_FALSE(byID.contains("standup"));
    EXPECT_TRUE(byID.contains("lunch"));
    EXPECT_TRUE(byID.contains("holiday")); // untouched by the changes, not deleted
    EXPECT_TRUE(byID.contains("review"));
    const auto queries = eventQueries();
    ASSERT_EQ(queries.size(), 4u);
    // Each calendar has its own token, and the one sent is the one stored by the pass before.
    EXPECT_EQ(queries[2].at("syncToken"), "ada-1");
    // Google does not accept a time window together with a sync token.
    EXPECT_FALSE(queries[2].contains("timeMin"));
    EXPECT_EQ(queries[3].at("syncToken"), "team-1");
    // The new token must replace the old one, or the next pass would fetch the same changes again.
    EXPECT_EQ(calendars()[0].syncToken, "ada-2");
}

TEST_F(CalendarSyncTest, ExpiredTokenIsAnsweredByOneFullReadThatReplacesTheEvents) {
    addTwoCalendars();
    sync();
    // Changes that the expired token would have carried, and one it never will: the full read has them all.
    google.change("team", {{"id", "review"}, {"status", "cancelled"}});
    google.change("team", timed("retro", "2025-03-07T10:00:00Z", "2025-03-07T11:00:00Z"));
    google.expireToken("team");
    sync();

    const auto queries = eventQueries();
    // Two queries come from the first pass and three from the second: "ada" by token, "team" by
    // its expired token, then "team" once more in full.
    ASSERT_EQ(queries.size(), 5u);
    EXPECT_EQ(queries[3].at("syncToken"), "team-1");
    EXPECT_FALSE(queries[4].contains("syncToken"));
    EXPECT_EQ(queries[4].at("timeMin"), "2025-02-03T12:00:00Z");
    const auto byID = events();
    // A full read has to remove stored events that it does not bring back, since no later token
    // would report them as cancelled.
    EXPECT_FALSE(byID.contains("review"));
    EXPECT_TRUE(byID.contains("retro"));
    EXPECT_TRUE(byID.contains("standup"));
    EXPECT_EQ(calendars()[1].syncToken, "team-2");
}

TEST_F(CalendarSyncTest, OverlappingCallsShareOnePassAndItsError) {
    addTwoCalendars();
    google.failCalendarList(503);
    // The delay keeps the first call's pass in flight while the second call arrives; without it
    // the two might run one after the other.
    google.delayCalendarList(std::chrono::milliseconds(200));
    std::vector<std::string> outcomes;
    run([&]() -> boost::asio::awaitable<void> {
        // Errors are caught in here and turned into text, so both calls can be compared and
        // awaiting the task below does not throw.
        auto one = [&]() -> boost::asio::awaitable<void> {
            try {
                co_await calendarSync->sync(account);
                outcomes.push_back("no error");
            } catch (const Error& error) {
                outcomes.push_back(error.typeName() + ": " + error.userMessage());
            }
        };
        auto first = Task<void>::start(loop.get_executor(), one);
        co_await one();
        // The task uses variables of this coroutine by reference, so it must end before the
        // coroutine does.
        co_await first.value();
    });
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_TRUE(outcomes[0].starts_with("GoogleCalendarClient.CalendarError")) << outcomes[0];
    // One read for two calls shows that the second joined the first, and also that a 503 is not
    // tried again within the pass.
    EXPECT_EQ(calendarListReads(), 1u);
    EXPECT_TRUE(calendars().empty());
}

TEST_F(CalendarSyncTest, OtherAccountsAreLeftAlone) {
    addTwoCalendars();
    AccountRecord imap = account;
    // Each copy differs from the working account in one respect: the first in its kind, the second
    // in having no id. Either is enough for sync to do nothing.
    imap.kind = AccountKind::imap;
    AccountRecord unstored = account;
    unstored.id.reset();
    for (const auto& other : {imap, unstored})
        run([&] { return calendarSync->sync(other); });
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CalendarSyncTest, HiddenCalendarStaysHiddenAcrossPasses) {
    addTwoCalendars();
    sync();
    const auto team = calendars()[1];
    runBlocking(loop, [&] { return CalendarStore(*scratch.database).setShown(false, *team.id); });
    sync();
    // Google's list says nothing of this setting, so a pass must update the calendar's row without
    // resetting it. The unchanged id matters as well, because events refer to their calendar by
    // it.
    EXPECT_FALSE(calendars()[1].isShown);
    EXPECT_EQ(calendars()[1].id, team.id);
}

struct MomentCase {
    const char* name;
    // Holds the dateTime text first and the date second, as the cases below fill it.
    GoogleEvent::EventTime time;
    // Empty when the text must be refused.
    std::optional<double> moment;
};

// Test listings name a case by its name, not by a dump of its bytes.
void PrintTo(const MomentCase& c, std::ostream* out) { *out << c.name; }

class CalendarSyncMoment : public ::testing::TestWithParam<MomentCase> {};

TEST_P(CalendarSyncMoment, ReadsTimesAndDates) { EXPECT_EQ(CalendarSync::moment(GetParam().time), GetParam().moment); }

// The first three cases are one instant: 10:00 at -07:00, 17:00 UTC, and 02:30 of the next day at
// +09:30. A dateTime needs a zone and an hour below 24, and once present it decides alone, so an
// unreadable one does not fall back to a good date. A date needs all three parts with dashes and
// must exist, and it becomes its UTC midnight.
INSTANTIATE_TEST_SUITE_P(
    Times, CalendarSyncMoment,
    ::testing::Values(MomentCase{"Offset", {"2025-03-09T10:00:00-07:00", std::nullopt}, 1741539600},
                      MomentCase{"Utc", {"2025-03-09T17:00:00Z", std::nullopt}, 1741539600},
                      MomentCase{"PositiveOffset", {"2025-03-10T02:30:00+09:30", std::nullopt}, 1741539600},
                      MomentCase{"FractionOfASecond", {"2025-03-09T17:00:00.500Z", std::nullopt}, 1741539600.5},
                      MomentCase{"NoZone", {"2025-03-09T10:00:00", std::nullopt}, std::nullopt},
                      MomentCase{"DateOnlyInDateTime", {"2025-03-09", std::nullopt}, std::nullopt},
                      MomentCase{"UnreadableDateTimeIgnoresDate", {"soon", "2025-03-09"}, std::nullopt},
                      MomentCase{"HourOutOfRange", {"2025-03-09T24:00:00Z", std::nullopt}, std::nullopt},
                      MomentCase{"Date", {std::nullopt, "2025-03-09"}, 1741478400},
                      MomentCase{"DateOfYearAndMonth", {std::nullopt, "2025-3"}, std::nullopt},
                      MomentCase{"DateWithoutDashes", {std::nullopt, "20250309"}, std::nullopt},
                      MomentCase{"NoSuchDay", {std::nullopt, "2025-02-30"}, std::nullopt},
                      MomentCase{"Nothing", {std::nullopt, std::nullopt}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One event is completed step by step: no record comes out until both start and end can be read,
// while a missing title or guest list does not prevent one.
TEST(CalendarSyncRecords, EventsWithoutTimesOrTitleOrGuests) {
    GoogleEvent event;
    event.id = "e";
    event.start = GoogleEvent::EventTime{"2025-03-09T10:00:00Z", std::nullopt};
    EXPECT_FALSE(CalendarSync::record(event, 7)); // no end
    event.end = GoogleEvent::EventTime{std::nullopt, "2025-3"};
    EXPECT_FALSE(CalendarSync::record(event, 7)); // an end that cannot be read
    event.end = GoogleEvent::EventTime{"2025-03-09T11:00:00Z", std::nullopt};
    const auto record = CalendarSync::record(event, 7);
    ASSERT_TRUE(record);
    // A missing title becomes empty text, but a missing response stays absent, so "no answer
    // known" remains distinct from any answer.
    EXPECT_EQ(record->title, "");
    EXPECT_EQ(record->ownResponse, std::nullopt);
    EXPECT_EQ(record->calendarID, 7);
    EXPECT_FALSE(record->isAllDay);
}

} // namespace
