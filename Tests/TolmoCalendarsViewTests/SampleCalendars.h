#pragma once

// A calendar library over a scratch store on Qt's main queue, for the calendar views' tests and pictures:
// calendars and events are written to the store and reach the views through the library's observations,
// as a sync's would. Calendars belong to stored accounts, whose syncs reach a closed port on loopback and
// fail: what the store holds stays as written.

#include "TolmoCalendars/CalendarLibrary.h"
#include "TolmoCalendarsTests/LocalTime.h"
#include "TolmoCommon/Views/QtMainQueue.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoTestSupport/AccountRecords.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <unicode/locid.h>

namespace tolmo::testing {

// Runs Qt's loop until the condition holds or the time has passed; gives the condition.
inline bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// Google at a closed port on loopback: every request fails at once, as with no connection.
struct UnreachableGoogle {
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlHTTPTransport>(
        CurlHTTPTransport::Options{.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}});
    AccessTokenFunction token = []() -> boost::asio::awaitable<std::string> { co_return "ya29.sample"; };
    static std::string address(const std::string& path) { return "http://127.0.0.1:9" + path; }
};

class SampleCalendars {
public:
    SampleCalendars(CalendarDays calendar, double now) : calendar_(std::move(calendar)), now_(now) {
        MainQueue::bind(queue_);
        sync_ = std::make_shared<CalendarSync>(
            queue_->executor(), CalendarStore(*scratch_.database),
            [this](const AccountRecord&) {
                return GoogleCalendarClient(google_.transport, google_.token,
                                            google_.address("/calendar/v3"));
            },
            [] { return std::chrono::system_clock::now(); });
        library_ = std::make_shared<CalendarLibrary>(
            CalendarLibrary::Parts{CalendarStore(*scratch_.database), scratch_.store, sync_, clock_,
                                   [this] { return calendar_; }, now});
    }
    ~SampleCalendars() {
        library_->stop();
        testing::pumpUntil([] { return false; }, 100);
        MainQueue::bind(nullptr);
    }

    CalendarLibrary& library() { return *library_; }
    const CalendarDays& calendar() const { return calendar_; }
    double now() const { return now_; }
    double at(int year, int month, int day, int hour = 0, int minute = 0) const {
        return localTime(calendar_, year, month, day, hour, minute);
    }

    // The account's calendars, replacing those stored for it; gives them with their ids.
    std::vector<CalendarRecord> setCalendars(std::int64_t accountID, std::vector<CalendarRecord> calendars) {
        return runBlocking(
            [&] { return CalendarStore(*scratch_.database).replaceCalendars(calendars, accountID); });
    }
    void addEvents(std::int64_t calendarID, std::vector<EventRecord> events) {
        for (auto& event : events)
            event.calendarID = calendarID;
        runBlocking([&] {
            return CalendarStore(*scratch_.database)
                .apply(std::move(events), {}, false, std::nullopt, calendarID);
        });
    }
    // A Gmail account, which the library syncs at once and fails to reach.
    std::int64_t addAccount(const std::string& address) {
        return *runBlocking([&] { return scratch_.store.addAccount(account(std::nullopt, address)); }).id;
    }

    // Starts the library and waits for its first look at the store.
    bool start(std::size_t calendars, std::size_t events) {
        library_->start();
        return pumpUntil(
            [&] { return library_->calendars().size() == calendars && library_->events().size() == events; });
    }

private:
    CalendarDays calendar_;
    double now_;
    std::shared_ptr<QtMainQueue> queue_ = std::make_shared<QtMainQueue>();
    ScratchStore scratch_;
    ManualClock clock_;
    UnreachableGoogle google_;
    std::shared_ptr<CalendarSync> sync_;
    std::shared_ptr<CalendarLibrary> library_;
};

inline EventRecord event(std::string title, double start, double end,
                         std::optional<std::string> location = {}, std::optional<std::string> response = {}) {
    std::string googleID =
        "g-" + title + std::to_string(static_cast<long long>(start)); // before the title moves
    return EventRecord(0, std::move(googleID), std::nullopt, std::move(title), std::move(location), start,
                       end, false, std::move(response));
}

// Dates are kept as 00:00 UTC of each.
inline EventRecord allDayEvent(std::string title, int year, unsigned month, unsigned day, int days = 1) {
    using namespace std::chrono;
    const double date =
        duration<double>(sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                 std::chrono::day(day)))
                             .time_since_epoch())
            .count();
    std::string googleID = "g-" + title;
    return EventRecord(0, std::move(googleID), std::nullopt, std::move(title), std::nullopt, date,
                       date + 86400.0 * days, true, std::nullopt);
}

// A working week in Berlin: Monday 9 to Friday 13 March 2026 in English, today Wednesday 11 March at
// 10:20, with a team offsite across two days, a holiday, stand-ups, overlapping meetings, a declined one
// and an invitation not yet answered.
struct BusyWeek {
    static CalendarDays calendar() { return CalendarDays::inZone("Europe/Berlin", icu::Locale("en_GB")); }
    static double now() { return localTime(calendar(), 2026, 3, 11, 10, 20); }

    explicit BusyWeek(SampleCalendars& sample) {
        const auto account = sample.addAccount("ada@example.com");
        auto calendars = sample.setCalendars(
            account, {CalendarRecord(account, "work", "Work", "#3b6bf0", true),
                      CalendarRecord(account, "home", "Family", "#e0533d", true),
                      CalendarRecord(account, "birthdays", "Birthdays", "#2f9e5b", true)});
        work = *calendars[0].id;
        family = *calendars[1].id;
        birthdays = *calendars[2].id;
        const auto at = [&](int day, int hour, int minute = 0) {
            return sample.at(2026, 3, day, hour, minute);
        };
        std::vector<EventRecord> workEvents;
        for (int day = 9; day <= 13; ++day)
            workEvents.push_back(event("Stand-up", at(day, 9, 30), at(day, 9, 45)));
        workEvents.push_back(event("Design review", at(9, 11), at(9, 12, 30), "Room Aurora"));
        workEvents.push_back(event("Interview: backend", at(9, 11, 30), at(9, 12, 30), "Video call"));
        workEvents.push_back(event("1:1 with Priya", at(10, 14), at(10, 14, 30)));
        workEvents.push_back(event("Quarterly planning", at(11, 13), at(11, 16), "Main hall"));
        workEvents.push_back(event("Vendor demo", at(11, 14), at(11, 15), std::nullopt, "declined"));
        workEvents.push_back(
            event("Security training", at(11, 14, 30), at(11, 15, 30), std::nullopt, "needsAction"));
        workEvents.push_back(event("", at(12, 16), at(12, 16, 45)));
        workEvents.push_back(event("Release", at(13, 15), at(13, 17, 30), "War room"));
        workEvents.push_back(allDayEvent("Team offsite", 2026, 3, 12, 2));
        sample.addEvents(work, workEvents);
        sample.addEvents(family, {event("School run", at(10, 8), at(10, 8, 30)),
                                  event("Dinner with Sam", at(13, 19), at(13, 21, 30), "Lucia's"),
                                  allDayEvent("Holiday in Berlin", 2026, 3, 9)});
        sample.addEvents(birthdays, {allDayEvent("Ada's birthday", 2026, 3, 12)});
    }

    static constexpr std::size_t calendars = 3;
    static constexpr std::size_t events = 18;
    std::int64_t work = 0, family = 0, birthdays = 0;
};

} // namespace tolmo::testing
