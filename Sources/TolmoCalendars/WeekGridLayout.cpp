#include "TolmoCalendars/WeekGridLayout.h"

#include "TolmoCalendars/CalendarDays.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unicode/calendar.h>

namespace tolmo::WeekGridLayout {
namespace {

constexpr double laneGap = 1; // on each side of a chip
constexpr double millisecondsPerHour = 3600 * 1000;

// The distance from a day column's top of the times of one day, by their wall-clock time.
class WallClock {
public:
    WallClock(const CalendarDays& calendar, TimeInterval day)
        : calendar_(calendar.calendar().clone()), day_(day) {}

    double offset(double time) const {
        // To the millisecond, the calendar's unit, so a time read back from a fraction of the day meets its
        // line exactly and the day's end is not taken for the next day's midnight.
        const double milliseconds = std::round(std::clamp(time, day_.start, day_.end) * 1000);
        if (milliseconds >= std::round(day_.end * 1000))
            return dayHeight;
        UErrorCode status = U_ZERO_ERROR;
        calendar_->setTime(milliseconds, status);
        const double wallMilliseconds = calendar_->get(UCAL_MILLISECONDS_IN_DAY, status);
        if (U_FAILURE(status))
            return dayHeight * (milliseconds / 1000 - day_.start) / day_.length();
        return hourHeight * wallMilliseconds / millisecondsPerHour;
    }

private:
    std::unique_ptr<icu::Calendar> calendar_;
    TimeInterval day_;
};

} // namespace

std::vector<ChipFrame> chips(const std::vector<EventRecord>& events, double day, double columnWidth,
                             const CalendarDays& calendar) {
    std::vector<ChipFrame> frames;
    const auto interval = calendar.day(day);
    if (!interval)
        return frames;
    const WallClock wall(calendar, *interval);
    for (auto& placement : DayLayout::placements(events, day, calendar)) {
        const double laneWidth = columnWidth / static_cast<double>(placement.lanes);
        // The visible part, which the placement gives as fractions of the day's real length.
        const double start = interval->start + placement.top * interval->length();
        const double top = wall.offset(start);
        double height = wall.offset(start + placement.height * interval->length()) - top - 2 * laneGap;
        if (height <= chipMinimumHeight)
            height = chipMinimumHeight;
        frames.push_back(ChipFrame{std::move(placement.event),
                                   laneWidth * static_cast<double>(placement.lane) + laneGap, top + laneGap,
                                   laneWidth - 2 * laneGap, height});
    }
    return frames;
}

std::vector<EventRecord> allDayEvents(const std::vector<EventRecord>& events, double day,
                                      const CalendarDays& calendar) {
    std::vector<EventRecord> covering;
    const auto dayStart = calendar.startOfDay(day);
    if (!dayStart)
        return covering;
    for (const auto& event : events) {
        if (!event.isAllDay)
            continue;
        if (const auto span = calendar.allDaySpan(event.startsAt, event.endsAt);
            span && span->start <= *dayStart && *dayStart < span->end)
            covering.push_back(event);
    }
    return covering;
}

std::optional<double> nowLine(double now, double day, const CalendarDays& calendar) {
    const auto interval = calendar.day(day);
    if (!interval || interval->length() <= 0 || now < interval->start || now >= interval->end)
        return std::nullopt;
    return WallClock(calendar, *interval).offset(now);
}

std::string_view title(const EventRecord& event) {
    return event.title.empty() ? untitled : event.title;
}

} // namespace tolmo::WeekGridLayout
