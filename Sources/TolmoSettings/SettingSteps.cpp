/*
 * Turns a stored number into the index of a step and into the list a picker shows. `nearest` finds
 * the step by distance and treats 0 as the step without a limit; `choicesOf` then inserts a
 * positive number that matches no step, in order and under its own title. Both option sets share
 * these helpers and differ in their steps, their titles and the step that wins a tie.
 */
#include "TolmoSettings/SettingSteps.h"

#include <span>

namespace tolmo {
namespace {

enum class Tie { earlier, later };

std::size_t nearest(std::span<const SettingStep> steps, std::int64_t value, Tie tie) {
    // Falls back to the last entry when no step is 0. The list must not be empty, or the
    // subtraction wraps.
    std::size_t unlimited = steps.size() - 1;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].value == 0) {
            unlimited = i;
            break;
        }
    if (value <= 0)
        return unlimited;
    // Distances as unsigned: a stored number near the type's limits must not overflow.
    auto distance = [value](const SettingStep& step) {
        return value >= step.value ? std::uint64_t(value) - std::uint64_t(step.value)
                                   : std::uint64_t(step.value) - std::uint64_t(value);
    };
    // The 0 entry must not compete by distance: a stored 1 would otherwise be nearer to 0 than to
    // the first real step and turn into "no limit".
    std::size_t best = 0;
    while (best < steps.size() && steps[best].value == 0)
        ++best;
    for (std::size_t i = best + 1; i < steps.size(); ++i) {
        if (steps[i].value == 0)
            continue;
        auto here = distance(steps[i]), so = distance(steps[best]);
        // The steps ascend, so replacing on equal distance picks the larger one. 18 months lies 6
        // from both 12 and 24, and `later` gives 24; 45 minutes lies 15 from both 30 and 60, and
        // `earlier` keeps 30.
        if (here < so || (tie == Tie::later && here == so))
            best = i;
    }
    return best;
}

StepChoices choicesOf(std::span<const SettingStep> steps, std::int64_t value, std::size_t index,
                      std::string offStepTitle) {
    StepChoices made{{steps.begin(), steps.end()}, index};
    if (value <= 0 || steps[index].value == value)
        return made;
    // In order among the limited steps: after the last one below it.
    std::size_t place = 0;
    // Stopping at the 0 entry keeps it last: 90 minutes passes 5 to 60 and lands at index 5, just
    // before "Manual only".
    while (place < steps.size() && steps[place].value != 0 && steps[place].value < value)
        ++place;
    made.choices.insert(made.choices.begin() + std::ptrdiff_t(place), {value, std::move(offStepTitle)});
    made.selected = place;
    return made;
}

std::string counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

const std::array<SettingStep, 6> SyncIntervalOptions::steps{{{5, "Every 5 minutes"},
                                                             {10, "Every 10 minutes"},
                                                             {15, "Every 15 minutes"},
                                                             {30, "Every 30 minutes"},
                                                             {60, "Every hour"},
                                                             {0, "Manual only"}}};

std::size_t SyncIntervalOptions::index(std::int64_t minutes) {
    return nearest(steps, minutes, Tie::earlier);
}

StepChoices SyncIntervalOptions::choices(std::int64_t minutes) {
    // 120 reads "Every 2 hours" and 90 reads "Every 90 minutes". The title is built even when it
    // is not needed; for 0 or a number that is a step, choicesOf drops it.
    auto title = minutes == 1        ? std::string("Every minute")
                 : minutes % 60 == 0 ? "Every " + counted(minutes / 60, "hour", "hours")
                                     : "Every " + counted(minutes, "minute", "minutes");
    return choicesOf(steps, minutes, index(minutes), std::move(title));
}

const std::array<SettingStep, 5> CacheDepthOptions::steps{
    {{3, "3 months"}, {6, "6 months"}, {12, "12 months"}, {24, "24 months"}, {0, "Everything"}}};

std::size_t CacheDepthOptions::index(std::int64_t months) {
    return nearest(steps, months, Tie::later);
}

StepChoices CacheDepthOptions::choices(std::int64_t months) {
    return choicesOf(steps, months, index(months), counted(months, "month", "months"));
}

} // namespace tolmo
