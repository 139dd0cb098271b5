#pragma once

#include "TolmoCommon/SettingsStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tolmo {

// From when on mail is kept on this computer: "mail.cache.months" months before now in UTC, or everything.
// The setting is read on every question, so a change takes effect at the next use.
class CacheDepth {
public:
    using Date = std::chrono::system_clock::time_point;
    using Now = std::function<Date()>;

    CacheDepth(SettingsStore settings, Now now) : settings_(std::move(settings)), now_(std::move(now)) {}

    // None: the window holds every message.
    std::optional<Date> since() const;
    // The earliest arrival a server's search from `since` can list, which the backfill and the pruner judge
    // the stored messages by: the start of since's UTC day, and a day before that, as a server counts days
    // in its own time zone. None for every message.
    std::optional<Date> arrivedSince() const;
    // None for a setting below 1.
    std::optional<std::int64_t> months() const;

    // `months` calendar months before `date` in UTC, the day clamped to the target month's last day and the
    // time of day kept; none when the year falls outside the calendar.
    static std::optional<Date> monthsBefore(Date date, std::int64_t months);

private:
    SettingsStore settings_;
    Now now_;
};

} // namespace tolmo
