// The week grid lays out each of its seven day columns on every paint, from all events of the week: a
// busy week (40 timed events a day, overlapping in runs of four, and a few all-day ones) for one day, and
// the seven days of the week as one paint asks for them. The day's bounds come from ICU's calendar.
#include "TolmoCalendars/CalendarDays.h"
#include "TolmoCalendars/DayLayout.h"

#include <benchmark/benchmark.h>
#include <unicode/locid.h>

namespace {

constexpr double weekStart = 1741561200; // Monday 2025-03-10 00:00 in Berlin

std::vector<tolmo::EventRecord> busyWeek(int perDay) {
    std::vector<tolmo::EventRecord> events;
    for (int day = 0; day < 7; ++day) {
        const double midnight = weekStart + day * 86400.0;
        for (int i = 0; i < perDay; ++i) {
            const double start = midnight + 7 * 3600 + i * 900;
            events.emplace_back(1, "g" + std::to_string(day * perDay + i), std::nullopt, "Meeting", std::nullopt,
                                start, start + 3600 * (1 + i % 2), false, std::nullopt);
        }
        events.emplace_back(1, "a" + std::to_string(day), std::nullopt, "Away", std::nullopt, midnight,
                            midnight + 86400, true, std::nullopt);
    }
    return events;
}

void oneDay(benchmark::State& state) {
    const auto calendar = tolmo::CalendarDays::inZone("Europe/Berlin", icu::Locale("de_DE"));
    const auto events = busyWeek(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolmo::DayLayout::placements(events, weekStart + 3 * 86400 + 43200, calendar));
}

void wholeWeek(benchmark::State& state) {
    const auto calendar = tolmo::CalendarDays::inZone("Europe/Berlin", icu::Locale("de_DE"));
    const auto events = busyWeek(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (double day : calendar.days(weekStart))
            benchmark::DoNotOptimize(tolmo::DayLayout::placements(events, day, calendar));
}

BENCHMARK(oneDay)->Arg(10)->Arg(40);
BENCHMARK(wholeWeek)->Arg(10)->Arg(40);

} // namespace
