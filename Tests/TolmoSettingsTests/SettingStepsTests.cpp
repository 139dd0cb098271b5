/*
 * Pins down how a stored number becomes a picker entry for sync intervals and cache depths.
 * index() forces the number onto the nearest fixed step, while choices() keeps an off-step number
 * as an entry of its own and selects it. The expectations spell out titles and positions, so a
 * change to a step table has to be repeated here.
 */
#include "TolmoSettings/SettingSteps.h"

#include <gtest/gtest.h>
#include <limits>

namespace tolmo {
namespace {

// Reduces the choices to their titles, so one expectation compares a whole picker, order included.
std::vector<std::string> titles(const StepChoices& choices) {
    std::vector<std::string> made;
    for (const auto& choice : choices.choices)
        made.push_back(choice.title);
    return made;
}

struct Shown {
    std::int64_t stored;
    const char* step;
};

// Distance decides: 7 is 2 from 5 and 3 from 10, so it shows 5 minutes, while 45 lies 15 from both
// 30 and 60 and takes 30. Among depths, 9 lies 3 from both 6 and 12 and takes 12. Zero and below
// select the last entry, and the two integer limits must still give an answer.
TEST(SettingSteps, AStoredNumberSelectsItsNearestStep) {
    // Intervals: a tie goes to the shorter; depths: a tie goes to the longer.
    const Shown intervals[] = {{10, "Every 10 minutes"},
                               {7, "Every 5 minutes"},
                               {8, "Every 10 minutes"},
                               {45, "Every 30 minutes"},
                               {120, "Every hour"},
                               {1, "Every 5 minutes"},
                               {0, "Manual only"},
                               {-5, "Manual only"},
                               {60, "Every hour"},
                               {std::numeric_limits<std::int64_t>::max(), "Every hour"},
                               {std::numeric_limits<std::int64_t>::min(), "Manual only"}};
    for (const auto& c : intervals)
        EXPECT_EQ(SyncIntervalOptions::steps[SyncIntervalOptions::index(c.stored)].title, c.step) << c.stored;
    const Shown depths[] = {{12, "12 months"}, {9, "12 months"},  {4, "3 months"},    {18, "24 months"},
                            {36, "24 months"}, {0, "Everything"}, {-1, "Everything"}, {1, "3 months"}};
    for (const auto& c : depths)
        EXPECT_EQ(CacheDepthOptions::steps[CacheDepthOptions::index(c.stored)].title, c.step) << c.stored;
}

TEST(SettingSteps, APickerShowsAStepAsItselfAndAnOffStepNumberAsWhatItIs) {
    auto onStep = SyncIntervalOptions::choices(10);
    EXPECT_EQ(onStep.choices.size(), SyncIntervalOptions::steps.size());
    EXPECT_EQ(onStep.selected, 1u);

    // A negative interval counts as manual, so no extra entry appears for it.
    auto manual = SyncIntervalOptions::choices(-5);
    EXPECT_EQ(manual.choices.size(), SyncIntervalOptions::steps.size());
    EXPECT_EQ(manual.choices[manual.selected].title, "Manual only");

    // An off-step number goes in by size: 7 lands between 5 and 10 at index 1, and 120 after 60 at
    // index 5, yet before the manual entry, which stays last.
    const struct {
        StepChoices choices;
        std::vector<std::string> titles;
        std::size_t selected;
    } offStep[] = {
        {SyncIntervalOptions::choices(7),
         {"Every 5 minutes", "Every 7 minutes", "Every 10 minutes", "Every 15 minutes", "Every 30 minutes",
          "Every hour", "Manual only"},
         1},
        {SyncIntervalOptions::choices(1),
         {"Every minute", "Every 5 minutes", "Every 10 minutes", "Every 15 minutes", "Every 30 minutes",
          "Every hour", "Manual only"},
         0},
        {SyncIntervalOptions::choices(120),
         {"Every 5 minutes", "Every 10 minutes", "Every 15 minutes", "Every 30 minutes", "Every hour",
          "Every 2 hours", "Manual only"},
         5},
        {CacheDepthOptions::choices(9),
         {"3 months", "6 months", "9 months", "12 months", "24 months", "Everything"},
         2},
        {CacheDepthOptions::choices(1),
         {"1 month", "3 months", "6 months", "12 months", "24 months", "Everything"},
         0},
    };
    for (const auto& c : offStep) {
        EXPECT_EQ(titles(c.choices), c.titles);
        EXPECT_EQ(c.choices.selected, c.selected) << c.titles[c.selected];
    }
    // Picking the extra entry stores the number it shows, nothing nearer.
    EXPECT_EQ(SyncIntervalOptions::choices(7).choices[1].value, 7);
    EXPECT_EQ(CacheDepthOptions::choices(0).choices.back().value, 0);
}

} // namespace
} // namespace tolmo
