#include "TolmoPlatform/HandOver.h"

#include <atomic>
#include <thread>

namespace tolmo::detail {
namespace {

std::atomic<int> handOversUnderWay = 0;

} // namespace

void beginHandOver() noexcept {
    handOversUnderWay.fetch_add(1, std::memory_order_acq_rel);
}

void endHandOver() noexcept {
    handOversUnderWay.fetch_sub(1, std::memory_order_acq_rel);
}

void waitForHandOvers() noexcept {
    // Each is a post and a few destructors: microseconds.
    while (handOversUnderWay.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

} // namespace tolmo::detail
