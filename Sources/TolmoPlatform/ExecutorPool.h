#pragma once

// Threads that run the application's asynchronous work: tasks, actors' strands, sockets and timers. The
// composition root owns one for the engine's work and another for blocking calls (see BlockingWork.h), so
// a slow disk or a long HTTP exchange never holds up the event loops.

#include <boost/asio/any_io_executor.hpp>
#include <cstddef>
#include <memory>

namespace tolmo {

class ExecutorPool {
public:
    // `threadCount` 0 means one per processor, at least two.
    explicit ExecutorPool(std::size_t threadCount = 0);
    // Stops and joins: work still queued is dropped, coroutines still suspended are destroyed.
    ~ExecutorPool();
    ExecutorPool(const ExecutorPool&) = delete;
    ExecutorPool& operator=(const ExecutorPool&) = delete;

    boost::asio::any_io_executor executor() const;
    std::size_t threadCount() const { return threadCount_; }

    // Waits until no work is queued or outstanding, then ends the threads. For an orderly quit, after the
    // owners of long-lived tasks cancelled them.
    void join();
    // Ends the threads as soon as each finishes the handler it runs.
    void stop();

private:
    struct Threads;
    std::size_t threadCount_;
    std::unique_ptr<Threads> threads_;
};

} // namespace tolmo
