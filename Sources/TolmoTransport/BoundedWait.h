#pragma once

// Races one operation against a sleep on a clock. It returns only after the operation has ended: on the
// bound the operation is cancelled and waited for, so nothing it touches outlives the call.

#include "TolmoPlatform/Clock.h"

#include <boost/asio/awaitable.hpp>
#include <functional>

namespace tolmo::BoundedWait {

// True when `operation` finished before `duration` passed on `clock`; false otherwise, and false when the
// caller is cancelled first. `operation` must end soon once cancelled.
boost::asio::awaitable<bool> run(Clock::Duration duration, Clock& clock,
                                 std::function<boost::asio::awaitable<void>()> operation);

} // namespace tolmo::BoundedWait
