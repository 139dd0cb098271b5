/*
 * Runs CalendarStore over an in-memory mail database and checks what its writes leave in the rows
 * and what its observers see. The tests follow the order the store needs: replaceCalendars gives
 * the calendars their row ids, apply files events under such an id, and only then can events be
 * looked up, answered or observed by week. Several checks read the rows directly instead of asking
 * the store. The last test leaves the store out and takes the records through RecordRows alone.
 */
#include "Database/DatabaseTestSupport.h"
#include "TolmoStore/CalendarStore.h"
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/Schema/MailDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolmo;
using tolmo::testing::nextValue;
using tolmo::testing::nextValueWhere;
using tolmo::testing::runAwaitable;

namespace {

// Event times are plain seconds while observeEvents takes time points; at(100) is the same moment
// as an event time of 100.
std::chrono::system_clock::time_point at(double seconds) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds)));
}

std::vector<std::string> titles(const std::vector<EventRecord>& events) {
    std::vector<std::string> result;
    for (const auto& event : events)
        result.push_back(event.title);
    return result;
}

class CalendarStoreTest : public ::testing::Test {
protected:
    // Calendars belong to an account, so two are stored first. The second one shows that a call
    // for one account leaves the other's calendars and events alone.
    void SetUp() override {
        database->writer().writeNow([](Connection& connection) {
            connection.executeScript(R"(
                INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, smtpSecurity, createdAt)
                    VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0),
                           (2, 'b@example.com', 'gmail', 'h', 993, 'tls', 's', 465, 'tls', 0);)");
        });
    }

    // The records come back in the order they were given, with their row ids filled in, so the
    // tests can index the result.
    std::vector<CalendarRecord> replace(std::vector<CalendarRecord> calendars, std::int64_t account = 1) {
        return runAwaitable(store.replaceCalendars(std::move(calendars), account));
    }
    // The argument order differs from EventRecord's: uid comes last here but third there. Left
    // out, response and uid are stored as absent.
    EventRecord event(std::int64_t calendar, std::string googleID, std::string title, double start,
                      double end, std::optional<std::string> response = std::nullopt,
                      std::optional<std::string> uid = std::nullopt) {
        return EventRecord(calendar, googleID, uid, title, std::nullopt, start, end, false, response);
    }
    std::vector<EventRecord> storedEvents() {
        return database->writer().readNow([](Connection& connection) {
            return RecordRows::fetchAll<EventRecord>(connection, "ORDER BY id");
        });
    }

    std::unique_ptr<MailDatabase> database = MailDatabase::inMemory();
    CalendarStore store{*database};
};

TEST_F(CalendarStoreTest, ReplacingKeepsWhatTheUserSetAndDropsWhatTheServerNoLongerHas) {
    auto first = replace({CalendarRecord(1, "primary", "Ann", "#111111", true),
                          CalendarRecord(1, "old", "Old", "#222222", false)});
    ASSERT_TRUE(first[0].id && first[1].id);
    // The hidden state and the token are what the next replace must carry over; the event in "old"
    // shows what becomes of a dropped calendar's events.
    runAwaitable(store.setShown(false, *first[0].id));
    runAwaitable(store.apply({event(*first[0].id, "e1", "Lunch", 10, 20)}, {}, true, "token", *first[0].id));
    runAwaitable(
        store.apply({event(*first[1].id, "e2", "Gone", 10, 20)}, {}, true, std::nullopt, *first[1].id));

    auto second = replace({CalendarRecord(1, "new", "New", "#333333", false),
                           CalendarRecord(1, "primary", "Ann B", "#444444", false)});
    ASSERT_EQ(second.size(), 2u);
    // "primary" is matched by that id although it now stands second in the list: its row id, shown
    // flag and token stay, while the name and the primary flag come from the new record.
    EXPECT_EQ(second[1].id, first[0].id);
    EXPECT_FALSE(second[1].isShown);
    EXPECT_EQ(second[1].syncToken, "token");
    EXPECT_EQ(second[1].name, "Ann B");
    EXPECT_FALSE(second[1].isPrimary);
    EXPECT_TRUE(second[0].id && *second[0].id != *first[1].id);
    auto stored = database->writer().readNow([](Connection& connection) {
        return RecordRows::fetchAll<CalendarRecord>(connection, "ORDER BY id");
    });
    // By row id the kept calendar comes first, the reverse of the returned order, which follows
    // the argument.
    EXPECT_EQ(stored, (std::vector<CalendarRecord>{second[1], second[0]}));
    EXPECT_THAT(titles(storedEvents()),
                ::testing::ElementsAre("Lunch")); // the dropped calendar's event went with it

    // An empty list is a full answer too: it removes the account's calendars and their events with
    // them.
    EXPECT_TRUE(replace({}).empty());
    EXPECT_TRUE(storedEvents().empty());
}

TEST_F(CalendarStoreTest, ApplyingAReadUpdatesByGoogleIDWithinTheCalendarAndStoresTheToken) {
    auto calendars =
        replace({CalendarRecord(1, "c", "C", "#fff", true), CalendarRecord(1, "d", "D", "#fff", false)});
    auto c = *calendars[0].id, d = *calendars[1].id;
    // After the events come the Google ids to remove, whether the read is complete, the token to
    // store and the calendar. An incomplete read leaves events it does not mention alone.
    runAwaitable(store.apply(
        {event(c, "e1", "One", 1, 2, "accepted"), event(c, "e2", "Two", 1, 2), event(c, "e3", "Three", 1, 2)},
        {}, false, "t1", c));
    runAwaitable(store.apply({event(d, "e1", "Other", 1, 2)}, {}, false, "t2", d));
    auto before = storedEvents();

    // "e1" of calendar c is updated in place; d's "e1" is another event.
    runAwaitable(
        store.apply({event(c, "e1", "One again", 1, 2, std::nullopt)}, {"e2"}, false, std::nullopt, c));
    // Of c's events "e1" was updated, "e2" was named for removal and "e3" was not mentioned and
    // stays; with d's "e1" that makes three.
    auto after = storedEvents();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[0].title, "One again");
    // The update overwrites the old response: "accepted" is not kept when the read brings none.
    EXPECT_EQ(after[0].ownResponse, std::nullopt);
    EXPECT_THAT(titles(after), ::testing::ElementsAre("One again", "Three", "Other"));
    auto tokens = database->writer().readNow([](Connection& connection) {
        return connection.fetchAll("SELECT syncToken FROM calendar ORDER BY id",
                                   [](const Row& row) { return row.get<std::optional<std::string>>(0); });
    });
    // Passing no token clears the "t1" stored earlier; d's token is untouched.
    EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{std::nullopt, "t2"}));

    // A complete read stands for the whole calendar, so an empty one removes "Other" but nothing
    // of c.
    runAwaitable(store.apply({}, {}, true, std::nullopt, d));
    EXPECT_THAT(titles(storedEvents()), ::testing::ElementsAre("One again", "Three"));
    runAwaitable(store.dropSyncToken(c));
}

TEST_F(CalendarStoreTest, AnInvitationFindsOnlyTheAccountsOwnEvent) {
    auto mine = replace({CalendarRecord(1, "c", "C", "#fff", true)});
    auto theirs = replace({CalendarRecord(2, "c", "C", "#fff", true)}, 2);
    runAwaitable(store.apply({event(*theirs[0].id, "x", "Theirs", 1, 2, "needsAction", "uid@x")}, {}, false,
                             std::nullopt, *theirs[0].id));
    // Both accounts share the calendar id and the uid, so only the account argument can keep the
    // other account's event out.
    EXPECT_FALSE(runAwaitable(store.event("uid@x", 1)));
    runAwaitable(store.apply({event(*mine[0].id, "y", "Mine", 1, 2, "needsAction", "uid@x")}, {}, false,
                             std::nullopt, *mine[0].id));
    auto found = runAwaitable(store.event("uid@x", 1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.title, "Mine");
    EXPECT_EQ(found->second, mine[0]);
    runAwaitable(store.setOwnResponse("declined", *found->first.id));
    EXPECT_EQ(runAwaitable(store.event("uid@x", 1))->first.ownResponse, "declined");
}

TEST_F(CalendarStoreTest, TheWeekShowsOverlappingEventsOfShownCalendarsAndFollowsChanges) {
    auto calendars =
        replace({CalendarRecord(1, "c", "C", "#fff", true), CalendarRecord(1, "d", "D", "#fff", false)});
    auto c = *calendars[0].id, d = *calendars[1].id;
    // Against the range 100 to 200, the events 50 to 100 and 200 to 210 only touch an edge and are
    // left out, while 90 to 110 reaches past 100 and counts. The starts 90, 120 and 150 then give
    // the expected order.
    runAwaitable(store.apply({event(c, "1", "Ends at start", 50, 100), event(c, "2", "Late", 150, 160),
                              event(c, "3", "Early", 90, 110), event(c, "4", "Starts at end", 200, 210)},
                             {}, true, std::nullopt, c));
    runAwaitable(store.apply({event(d, "5", "Hidden later", 120, 130)}, {}, true, std::nullopt, d));

    auto week = store.observeEvents({at(100), at(200)});
    EXPECT_THAT(titles(*nextValue(week)), ::testing::ElementsAre("Early", "Hidden later", "Late"));
    runAwaitable(store.setShown(false, d));
    // Waits for a value that fits instead of taking the next one, so a delivery in between does
    // not fail the test.
    EXPECT_THAT(titles(nextValueWhere(week, [](const auto& events) { return events.size() == 2; })),
                ::testing::ElementsAre("Early", "Late"));
}

TEST_F(CalendarStoreTest, CalendarsComePrimaryFirstThenByName) {
    auto calendars = store.observeCalendars();
    // The empty first value is taken before anything is written, so the later list must come from
    // the change.
    EXPECT_TRUE(nextValue(calendars)->empty());
    replace({CalendarRecord(1, "b", "b", "#fff", false), CalendarRecord(1, "p", "Zed", "#fff", true),
             CalendarRecord(1, "a", "B", "#fff", false)});
    auto shown = nextValueWhere(calendars, [](const auto& list) { return list.size() == 3; });
    std::vector<std::string> names;
    for (const auto& calendar : shown)
        names.push_back(calendar.name);
    // The order given was b, Zed, B: Zed leads as the primary one despite its name, and capital B
    // comes before b.
    EXPECT_THAT(names, ::testing::ElementsAre("Zed", "B", "b"));
}

TEST_F(CalendarStoreTest, DeletingAnAccountReachesTheObserversOfItsCalendarsAndEvents) {
    auto calendars = replace({CalendarRecord(1, "c", "C", "#fff", true)});
    auto other = replace({CalendarRecord(2, "d", "D", "#fff", true)}, 2);
    runAwaitable(
        store.apply({event(*calendars[0].id, "1", "Mine", 1, 2)}, {}, true, std::nullopt, *calendars[0].id));
    auto observed = store.observeCalendars();
    auto week = store.observeEvents({at(0), at(10)});
    EXPECT_EQ(nextValue(observed)->size(), 2u);
    EXPECT_EQ(nextValue(week)->size(), 1u);
    // The account is deleted by SQL and not through the store, so the observers must notice rows
    // that vanish without a store call.
    database->writer().writeNow(
        [](Connection& connection) { connection.execute("DELETE FROM account WHERE id = 1"); });
    EXPECT_EQ(nextValueWhere(observed, [](const auto& list) { return list.size() == 1; }).front().id,
              other[0].id);
    EXPECT_TRUE(nextValueWhere(week, [](const auto& list) { return list.empty(); }).empty());
}

TEST(CalendarRecordsTest, RowsRoundTripWithAbsentFieldsAndIdsFromInsert) {
    auto database = MailDatabase::inMemory();
    database->writer().writeNow([](Connection& connection) {
        connection.execute(
            "INSERT INTO account (id, address, kind, imapHost, imapPort, imapSecurity, smtpHost, smtpPort,"
            " smtpSecurity, createdAt) VALUES (1, 'a@example.com', 'gmail', 'h', 993, 'tls', 's', 465, "
            "'tls', 0)");
        CalendarRecord calendar(1, "g", "Name", "#abcdef", true);
        EXPECT_FALSE(calendar.id);
        EXPECT_TRUE(calendar.isShown);
        RecordRows::insert(connection, calendar);
        // insert fills in the id of the record passed to it. ASSERT_TRUE leaves only the lambda on
        // failure, which is enough because the code that uses the id is inside it too.
        ASSERT_TRUE(calendar.id);
        EXPECT_EQ(RecordRows::fetchOne<CalendarRecord>(connection, *calendar.id), calendar);

        EventRecord event(*calendar.id, "e", std::nullopt, "T", std::nullopt, 1.5, 2.5, true, std::nullopt);
        RecordRows::insert(connection, event);
        EXPECT_EQ(RecordRows::fetchOne<EventRecord>(connection, *event.id), event);
        EventRecord other = event;
        other.id = *event.id + 1;
        // The two differ in nothing but the id, so equality has to take the id into account.
        EXPECT_NE(other, event);
        EXPECT_FALSE(RecordRows::update(connection, other)); // no such row
        EXPECT_TRUE(RecordRows::deleteOne<EventRecord>(connection, *event.id));
        EXPECT_FALSE(RecordRows::fetchOne<EventRecord>(connection, *event.id));
    });
}

} // namespace
