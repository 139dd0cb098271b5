#pragma once

#include <chrono>

namespace tolmo {

// How long connecting, one reply, or one piece of a write may take before the server counts as silent.
inline constexpr std::chrono::seconds smtpTimeBound{120};

} // namespace tolmo
