#pragma once

// A clock that moves only when a test says so: sleepers wake in deadline order when advance() passes their
// deadlines, so code with long time bounds is tested at once and the same way every run.

#include "TolmoPlatform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tolmo {

class Resumption;

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(1));
    ~ManualClock() override; // sleepers still waiting end with CancellationError

    TimePoint now() const override;
    boost::asio::awaitable<void> sleep(Duration duration) override;

    // Moves the time forward by `duration` and wakes every sleeper whose deadline is now or earlier, the
    // earliest deadline first (equal deadlines in the order they began to sleep). A sleeper resumes on its
    // own executor afterwards, so whatever it does next (sleeping again included) starts from the new time.
    void advance(Duration duration);

    // Sleepers not yet woken or cancelled: lets a test wait until the code under test has gone to sleep.
    std::size_t sleeperCount() const;

private:
    mutable std::mutex mutex_;
    TimePoint now_;
    std::uint64_t nextArrival_ = 0;
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Resumption>> sleepers_;
};

} // namespace tolmo
