#include "TolmoCalendars/WeekGridLayout.h"

#include "TolmoCalendars/CalendarDays.h"

#include <memory>
#include <unicode/calendar.h>

namespace tolmo::WeekGridLayout {
namespace {

constexpr double laneGap = 1; // on each side of a chip

double offset(double time, const TimeInterval& day) {
    return dayHeight * (time - day.start) / day.length();
}

} // namespace

std::vector<ChipFrame> chips(const std::vector<EventRecord>& events, double day, double columnWidth,
                             const CalendarDays& calendar) {
    std::vector<ChipFrame> frames;
    for (auto& placement : DayLayout::placements(events, day, calendar)) {
        const double laneWidth = columnWidth / static_cast<double>(placement.lanes);
        double height = dayHeight * placement.height - 2 * laneGap;
        if (height <= chipMinimumHeight)
            height = chipMinimumHeight;
        frames.push_back(ChipFrame{std::move(placement.event),
                                   laneWidth * static_cast<double>(placement.lane) + laneGap,
                                   dayHeight * placement.top + laneGap, laneWidth - 2 * laneGap, height});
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

std::vector<double> hourLines(double day, const CalendarDays& calendar) {
    std::vector<double> lines;
    const auto interval = calendar.day(day);
    if (!interval || interval->length() <= 0)
        return lines;
    std::unique_ptr<icu::Calendar> wall(calendar.calendar().clone());
    for (int hour = 0; hour < 24; ++hour) {
        UErrorCode status = U_ZERO_ERROR;
        wall->setTime(interval->start * 1000, status);
        wall->set(UCAL_HOUR_OF_DAY, hour);
        const double at = wall->getTime(status) / 1000;
        lines.push_back(U_SUCCESS(status) ? offset(at, *interval) : hourHeight * hour);
    }
    return lines;
}

std::optional<double> nowLine(double now, double day, const CalendarDays& calendar) {
    const auto interval = calendar.day(day);
    if (!interval || interval->length() <= 0 || now < interval->start || now >= interval->end)
        return std::nullopt;
    return offset(now, *interval);
}

std::string_view title(const EventRecord& event) {
    return event.title.empty() ? untitled : event.title;
}

} // namespace tolmo::WeekGridLayout
