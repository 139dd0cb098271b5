/*
 * Holds one process-wide shared pointer behind a mutex. shared() hands out a copy, so a queue
 * fetched before bind() replaces it stays alive for its holder.
 */
#include "TolmoPlatform/MainQueue.h"

#include <mutex>
#include <stdexcept>

namespace tolmo {
namespace {

std::mutex boundMutex;
std::shared_ptr<MainQueue>& bound() {
    static std::shared_ptr<MainQueue> queue;
    return queue;
}

} // namespace

void MainQueue::bind(std::shared_ptr<MainQueue> queue) {
    std::lock_guard lock(boundMutex);
    bound() = std::move(queue);
}

std::shared_ptr<MainQueue> MainQueue::shared() {
    std::lock_guard lock(boundMutex);
    if (!bound())
        throw std::logic_error("no main queue is bound");
    return bound();
}

} // namespace tolmo
