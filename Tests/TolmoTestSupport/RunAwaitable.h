#pragma once

#include "TolmoPlatform/RunBlocking.h"

#include <boost/asio/awaitable.hpp>

namespace tolmo::testing {

// Runs one coroutine to its end on a fresh event loop and gives its result or throws its error. The loop
// goes only once the work other threads still hand back to it has arrived.
template <typename T> T runAwaitable(boost::asio::awaitable<T> operation) {
    return runBlocking([&operation] { return std::move(operation); });
}

} // namespace tolmo::testing
