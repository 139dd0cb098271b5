/*
 * Lays out a day by filtering and sorting its timed events, then sweeping through them once: each
 * takes the first free lane and joins the open cluster. A cluster goes to `emit` only once it is
 * closed, because its placements share a lane count that is not known earlier. The sweep relies on
 * the order by start.
 */
#include "TolmoCalendars/DayLayout.h"

#include "TolmoCalendars/CalendarDays.h"

#include <algorithm>
#include <limits>

namespace tolmo::DayLayout {
namespace {

struct Member {
    const EventRecord* event;
    std::int64_t lane;
};

void emit(const std::vector<Member>& members, std::size_t laneCount, const TimeInterval& day,
          std::vector<Placement>& result) {
    const auto lanes = static_cast<std::int64_t>(std::max<std::size_t>(1, laneCount));
    const double length = day.length();
    for (const auto& member : members) {
        const double top = (std::max(member.event->startsAt, day.start) - day.start) / length;
        // In a 24-hour day, 06:00 to 12:00 gives top 0.25 and height 0.5 - 0.25 = 0.25. From 22:00
        // the evening before to 06:00 gives top 0 and height 0.25.
        double height = (std::min(member.event->endsAt, day.end) - day.start) / length - top;
        if (height <= minimumHeight)
            height = minimumHeight;
        result.push_back(Placement{*member.event, member.lane, lanes, top, height});
    }
}

} // namespace

std::vector<Placement> placements(const std::vector<EventRecord>& events, double on, const CalendarDays& calendar) {
    const auto day = calendar.day(on);
    if (!day || day->length() <= 0)
        return {};

    // Both bounds are strict, so an event ending exactly at the day's start is left out.
    std::vector<const EventRecord*> kept;
    for (const auto& event : events)
        if (!event.isAllDay && event.endsAt > day->start && event.startsAt < day->end)
            kept.push_back(&event);
    std::stable_sort(kept.begin(), kept.end(), [](const EventRecord* a, const EventRecord* b) {
        return a->startsAt < b->startsAt || (a->startsAt == b->startsAt && a->endsAt > b->endsAt);
    });

    std::vector<Placement> result;
    result.reserve(kept.size());
    // Clustering and lanes use the stored times, never the ones clipped to the day.
    double clusterEnd = -std::numeric_limits<double>::infinity();
    std::vector<double> laneEnds;
    std::vector<Member> members;
    for (const EventRecord* event : kept) {
        // Touching is not overlapping: 10:00 to 11:00 after 9:00 to 10:00 opens a new cluster. The
        // first event also gets here, with no members to emit.
        if (clusterEnd <= event->startsAt) {
            emit(members, laneEnds.size(), *day, result);
            laneEnds.clear();
            members.clear();
        }
        // A lane whose last event ended at or before this start is free again.
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                       [&](double end) { return end <= event->startsAt; });
        // 9:00-12:00, 9:30-10:00 and 10:00-11:00 take lanes 0, 1 and 1, so three events share two
        // lanes.
        const auto lane = static_cast<std::size_t>(free - laneEnds.begin());
        if (free == laneEnds.end())
            laneEnds.push_back(event->endsAt);
        else
            *free = event->endsAt;
        members.push_back(Member{event, static_cast<std::int64_t>(lane)});
        // The maximum matters when a long event outlasts a later, shorter one.
        clusterEnd = std::max(clusterEnd, event->endsAt);
    }
    // No later event closes the last cluster, so it is emitted here.
    emit(members, laneEnds.size(), *day, result);
    return result;
}

} // namespace tolmo::DayLayout
