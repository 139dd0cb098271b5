#pragma once

// The model of the calendar surface: the user's calendars, the week on screen and its events, and the
// sentence of a failed sync. It follows the calendar store and the account list, syncs each account when it
// first shows up and all of them every 15 minutes. Lives on the main queue: every member is called there and
// observers hear of a change there. Made with std::make_shared.

#include "TolmoCalendars/CalendarDays.h"
#include "TolmoCalendars/CalendarSync.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoPlatform/TaskGroup.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

class CalendarLibrary : public std::enable_shared_from_this<CalendarLibrary> {
public:
    static constexpr std::chrono::seconds syncInterval{900};
    // The user's current calendar, asked afresh at each use so a change of zone or locale is followed.
    using CurrentCalendar = std::function<CalendarDays()>;

    struct Parts {
        CalendarStore store;
        MailStore mailStore;
        std::shared_ptr<CalendarSync> sync;
        Clock& clock;
        CurrentCalendar calendar = &CalendarDays::current;
        // Seconds since 1970 when the library is made: its first week is the one containing it.
        double now = 0;
    };

    // Starts nothing. The main queue must be bound.
    explicit CalendarLibrary(Parts parts);

    const std::vector<CalendarRecord>& calendars() const { return calendars_; }
    const std::vector<AccountRecord>& accounts() const { return accounts_; }
    // The week on screen, from its first moment to the next week's: 167 or 169 hours when the clocks change.
    const TimeInterval& week() const { return week_; }
    double weekStart() const { return week_.start; }
    // The events of shown calendars that overlap the week, by start; all-day ones by the local days of their
    // dates.
    const std::vector<EventRecord>& events() const { return events_; }
    // The sentence of a failed sync of an account still listed, the first such in account order; a success
    // of one account leaves another's failure standing.
    std::optional<std::string> failure() const;
    ChangeSignal& changes() { return changes_; }

    // The observations and the periodic sync, unless they run already.
    void start();
    // Cancels its observations and the syncs still running, without waiting.
    void stop();

    static double startOfWeek(double date, const CalendarDays& calendar);
    void showWeek(double date);
    void moveWeek(int weeks);
    // The first moments of the seven days of the week on screen.
    std::vector<double> days() const;
    // The user's calendar as the library reads it now: the views draw days and texts in it.
    CalendarDays currentCalendar() const { return currentCalendar_(); }
    std::optional<CalendarRecord> calendar(const EventRecord& event) const;
    // The store's observations bring the change back; a failure of the store leaves the calendar as it was.
    void setShown(bool shown, const CalendarRecord& calendar);

    // One account's pass in a task of its own, or every listed account's.
    void syncNow(const AccountRecord& account);
    void syncAll();

private:
    void observeWeek();
    void accountsChanged(std::vector<AccountRecord> accounts);
    void settle(std::int64_t accountID, std::optional<std::string> failure);
    void setWeek(double start);
    template <class T> void publish(T& field, T value) { changes_.assign(field, std::move(value)); }

    boost::asio::any_io_executor main_;
    CalendarStore store_;
    MailStore mailStore_;
    std::shared_ptr<CalendarSync> sync_;
    Clock& clock_;
    CurrentCalendar currentCalendar_;

    std::vector<CalendarRecord> calendars_;
    std::vector<AccountRecord> accounts_;
    TimeInterval week_;
    std::vector<EventRecord> events_;
    std::map<std::int64_t, std::string> failures_;
    ChangeSignal changes_;

    std::vector<Task<void>> tasks_;
    std::optional<Task<void>> eventTask_;
    TaskGroup syncs_; // cancelled by stop()
};

} // namespace tolmo
