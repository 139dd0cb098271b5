/*
 * Keeps a Boost.Asio thread pool behind a private struct, so the header needs only the executor
 * type.
 */
#include "TolmoPlatform/ExecutorPool.h"

#include <algorithm>
#include <boost/asio/thread_pool.hpp>
#include <thread>

namespace tolmo {

struct ExecutorPool::Threads {
    explicit Threads(std::size_t count) : pool(count) {}
    boost::asio::thread_pool pool;
};

namespace {

std::size_t chosenThreadCount(std::size_t requested) {
    if (requested > 0)
        return requested;
    // hardware_concurrency may return 0 when the number is unknown, which gives 2 here; 8
    // processors give 8.
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

} // namespace

ExecutorPool::ExecutorPool(std::size_t threadCount)
    : threadCount_(chosenThreadCount(threadCount)), threads_(std::make_unique<Threads>(threadCount_)) {}

ExecutorPool::~ExecutorPool() {
    // Has to come first: join alone would wait for all outstanding work.
    stop();
    threads_->pool.join();
}

boost::asio::any_io_executor ExecutorPool::executor() const {
    return threads_->pool.get_executor();
}

void ExecutorPool::join() {
    threads_->pool.join();
}

void ExecutorPool::stop() {
    threads_->pool.stop();
}

} // namespace tolmo
