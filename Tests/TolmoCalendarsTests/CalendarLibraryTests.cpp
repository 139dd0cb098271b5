/*
 * Runs a CalendarLibrary over a real CalendarSync and a scratch database, with a fake Google
 * service answering the requests. Passes write to the store and the library's events and calendars
 * follow later, so tests turn the loop until a condition holds before they read them. Two kinds of
 * time are in play: the manual clock, advanced to bring on the next periodic pass, and real time,
 * in which the fake's delays run.
 */
#include "TolmoFakeGoogle/FakeCalendarService.h"
#include "LocalTime.h"
#include "TolmoCalendars/CalendarLibrary.h"
#include "TolmoGoogleTests/RESTHarness.h"
#include "TolmoMailEngineTests/MainQueueBinding.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoTestSupport/LoopUntil.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolmo;
using namespace tolmo::testing;
using Json = nlohmann::json;

namespace {

constexpr double hour = 3600;

class CalendarLibraryTest : public RESTHarness {
protected:
    CalendarLibraryTest() {
        answer = [this](const FakeRequest& request) { return google.answer(request); };
        // The event is on Wednesday 22 October 2025 in Berlin, inside the week the library opens
        // on, so a finished pass shows up as exactly one event.
        google.addCalendar({{"id", "ada"}, {"summary", "Ada"}, {"primary", true}},
                           {{{"id", "review"},
                             {"summary", "Review"},
                             {"start", {{"dateTime", "2025-10-22T10:00:00+02:00"}}},
                             {"end", {{"dateTime", "2025-10-22T11:00:00+02:00"}}}}});
    }
    ~CalendarLibraryTest() override {
        // One test has stopped the library already, so stop has to bear a second call.
        library->stop();
        // Passes still waiting on the fake (one is held back 200 ms) end before the loop goes.
        runLoopFor(loop, std::chrono::milliseconds(500));
    }

    // ASSERT_TRUE returns from this function alone: after a timeout the test is marked as failed,
    // but the caller's next lines still run.
    void runUntil(const std::function<bool()>& condition) { ASSERT_TRUE(runLoopUntil(loop, condition)); }
    std::int64_t addAccount(const std::string& address) {
        AccountRecord account(address, std::nullopt, AccountKind::gmail, "imap.gmail.com", 993,
                              TransportSecurity::tls, "smtp.gmail.com", 465, TransportSecurity::tls, 0);
        return *run([&] { return scratch.store.addAccount(account); }).id;
    }
    // Stores Ada's calendar without a pass. The record is taken from the store's answer because it
    // carries the id that events put in by hand must refer to.
    CalendarRecord storedCalendar() {
        return run([&] {
            return CalendarStore(*scratch.database).replaceCalendars({CalendarRecord(accountID, "ada", "Ada", "#3b6bf0", true)}, accountID);
        })[0];
    }
    std::vector<std::string> titles() {
        std::vector<std::string> list;
        for (const auto& event : library->events())
            list.push_back(event.title);
        return list;
    }

    FakeCalendarService google;
    MainQueueBinding mainQueue{loop};
    ScratchStore scratch;
    ManualClock clock;
    std::set<std::string> broken; // addresses whose client reaches no calendar service
    CalendarDays berlin = CalendarDays::inZone("Europe/Berlin", icu::Locale("de_DE"));
    std::int64_t accountID = addAccount("ada@example.com");
    // Members are built in the order of declaration, so the store, the zone and the account must
    // stay above this one and the library below it. The client's address is chosen when the sync
    // asks for a client, which lets a change to the broken set reach later passes. The fixed time
    // is 12:00 on 22 October 2025 in Berlin.
    std::shared_ptr<CalendarSync> sync = std::make_shared<CalendarSync>(
        loop.get_executor(), CalendarStore(*scratch.database),
        [this](const AccountRecord& account) {
            return GoogleCalendarClient(transport, token,
                                        server.address(broken.contains(account.address) ? "/gone" : "/calendar/v3"));
        },
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1761127200)); });
    std::shared_ptr<CalendarLibrary> library = std::make_shared<CalendarLibrary>(CalendarLibrary::Parts{
        CalendarStore(*scratch.database), scratch.store, sync, clock, [this] { return berlin; },
        localTime(berlin, 2025, 10, 22, 14)});
};

// A quit does not wait for Google: the pass still waiting for its answer ends, and with it every hold on the
// sync.
TEST_F(CalendarLibraryTest, StopEndsAPassStillWaitingForGoogle) {
    google.delayCalendarList(std::chrono::seconds(5));
    library->start();
    // Without this wait, stop could come before the pass has asked anything, and no waiting pass
    // would be tested.
    runUntil([&] { return !server.requests().empty(); });
    const auto stoppedAt = std::chrono::steady_clock::now();
    library->stop();
    runUntil([&] { return sync.use_count() == 2; }); // the test's and the library's
    // Two seconds is well below the fake's five, so the pass must have been cut short and not
    // simply answered.
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(2));
    EXPECT_FALSE(library->failure()) << "a cancelled pass is no failure";
}

TEST_F(CalendarLibraryTest, OneAccountsSuccessLeavesAnothersFailureStanding) {
    addAccount("bob@example.com");
    broken.insert("bob@example.com");
    // Ada's pass ends after Bob's has failed, so hers is the last word of every round.
    google.delayCalendarList(std::chrono::milliseconds(200));
    library->start();
    runUntil([&] { return library->failure().has_value() && library->events().size() == 1; });
    EXPECT_TRUE(library->failure()->starts_with("Could not read the calendars: ")) << *library->failure();
    EXPECT_EQ(library->calendars().size(), 1u);

    // The next periodic pass: Ada's account succeeds again, Bob's still fails.
    const auto reads = server.requests().size();
    clock.advance(CalendarLibrary::syncInterval);
    // Ada's share of a round is two requests, her calendar list and her one calendar's events, so
    // three more include one of Bob's. A request counts on arrival, before its answer is handled,
    // hence the short extra run of the loop below.
    runUntil([&] { return server.requests().size() >= reads + 3; });
    runLoopFor(loop, std::chrono::milliseconds(100));
    EXPECT_TRUE(library->failure());

    broken.clear();
    clock.advance(CalendarLibrary::syncInterval);
    runUntil([&] { return !library->failure(); });
}

TEST_F(CalendarLibraryTest, WeekOfTheClockChangeHoldsItsLastHourAndAllDayEventsStayOnTheirDates) {
    const auto calendar = storedCalendar();
    const auto at = [&](int day, int hourOfDay, int minute = 0) { return localTime(berlin, 2025, 10, day, hourOfDay, minute); };
    auto timed = [&](std::string id, double start, double end) {
        return EventRecord(*calendar.id, id, std::nullopt, id, std::nullopt, start, end, false, std::nullopt);
    };
    // An all-day event is kept as UTC midnights with an exclusive end, so a date is 86,400 seconds
    // long even on 26 October, which lasts 25 hours in Berlin.
    auto allDay = [&](std::string id, double date) {
        return EventRecord(*calendar.id, id, std::nullopt, id, std::nullopt, date, date + 86400, true, std::nullopt);
    };
    const double october19 = 1760832000, october26 = 1761436800; // 00:00 UTC of each date
    run([&] {
        return CalendarStore(*scratch.database)
            .apply({timed("Monday", at(20, 9), at(20, 10)), timed("Last hour", at(26, 23, 30), at(26, 23, 45)),
                    timed("Next Monday", at(27, 0, 30), at(27, 1)), allDay("Sunday before", october19),
                    allDay("Sunday", october26)},
                   {}, true, std::nullopt, *calendar.id);
    });
    broken.insert("ada@example.com"); // no pass may replace the events stored above
    library->start();
    EXPECT_EQ(library->week().length(), 169 * hour);
    EXPECT_EQ(library->weekStart(), at(20, 0));
    runUntil([&] { return library->events().size() == 3; });
    // "Last hour" starts 168.5 hours, or 606,600 seconds, after the week does, past a fixed
    // 604,800. "Sunday before" ends at 00:00 UTC on the 20th, which is 02:00 on Monday in Berlin:
    // compared as plain moments it would overlap this week, so its dates must decide.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Monday", "Sunday", "Last hour"}));

    library->moveWeek(1);
    EXPECT_EQ(library->weekStart(), at(27, 0));
    EXPECT_EQ(library->week().length(), 168 * hour);
    // "Sunday" ends at 00:00 UTC on the 27th, 01:00 in Berlin, and would leak into this week if
    // its stored moments were compared directly.
    runUntil([&] { return titles() == std::vector<std::string>{"Next Monday"}; });

    // Any moment of a week selects it: Wednesday the 15th at 16:00 leads to Monday the 13th.
    library->showWeek(at(15, 16));
    EXPECT_EQ(library->weekStart(), at(13, 0));
    runUntil([&] { return titles() == std::vector<std::string>{"Sunday before"}; });
    const auto days = library->days();
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[6], at(19, 0));
}

TEST_F(CalendarLibraryTest, HidingACalendarTakesItsEventsAway) {
    library->start();
    // Events and calendars are both awaited because the lines below index into both lists.
    runUntil([&] { return library->events().size() == 1 && library->calendars().size() == 1; });
    EXPECT_EQ(library->calendar(library->events()[0])->name, "Ada");
    library->setShown(false, library->calendars()[0]);
    runUntil([&] { return library->events().empty(); });
    EventRecord orphan;
    // No stored calendar has this id, and the lookup must then answer nothing.
    orphan.calendarID = 999;
    EXPECT_FALSE(library->calendar(orphan));
}

} // namespace
