#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tolmo {

// How many of the store's disk calls run side by side: enough for the block layer to merge the cache
// flushes that the waits for many files may each cost, and for the kernel to write many files at once.
inline constexpr std::size_t diskCallsAtOnce = 8;

// Runs `step(i)` for every i below `count` on up to `mostThreads` threads, the caller's among them, each
// taking the next i. Once a step has thrown no new one starts, and the first exception is rethrown when
// every thread has stopped.
template <typename Step> void runSideBySide(std::size_t count, std::size_t mostThreads, Step step) {
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    std::mutex failing;
    std::exception_ptr failure;
    const auto work = [&] {
        for (std::size_t i; !failed && (i = next++) < count;) {
            try {
                step(i);
            } catch (...) {
                std::lock_guard lock(failing);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(mostThreads, count); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tolmo
