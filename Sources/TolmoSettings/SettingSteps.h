#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmo {

// One choice of a picker over a stored number.
struct SettingStep {
    std::int64_t value;
    std::string title;

    friend bool operator==(const SettingStep&, const SettingStep&) = default;
};

// What a picker over a stored number lists, and which entry it shows. A stored number that is no step
// (written by hand, or by an older build) is listed as itself in its place among the steps and shown, so
// the picker never claims a value that is not stored; it goes away once the user picks a step.
struct StepChoices {
    std::vector<SettingStep> choices;
    std::size_t selected = 0;

    friend bool operator==(const StepChoices&, const StepChoices&) = default;
};

// The intervals of the automatic fetch, in minutes; 0 (last) fetches only when asked.
namespace SyncIntervalOptions {
extern const std::array<SettingStep, 6> steps;
// The step nearest to the stored minutes (the shorter of two as near); any number up to 0 is manual.
std::size_t index(std::int64_t minutes);
StepChoices choices(std::int64_t minutes);
} // namespace SyncIntervalOptions

// How many months of mail stay on disk whole; 0 (last) keeps everything.
namespace CacheDepthOptions {
extern const std::array<SettingStep, 5> steps;
// The step nearest to the stored months (the longer of two as near); any number up to 0 is everything.
std::size_t index(std::int64_t months);
StepChoices choices(std::int64_t months);
} // namespace CacheDepthOptions

} // namespace tolmo
