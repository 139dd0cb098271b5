/*
 * Parks a stream's reader and wakes it when there is something to read or the stream ends. The
 * parked reader sits in `reader` under the mutex; whoever moves it out resumes it, after releasing
 * the lock.
 */
#include "TolmoPlatform/AsyncStream.h"

namespace tolmo::detail {

std::shared_ptr<Resumption> StreamCore::takeReader(std::unique_lock<std::mutex>& lock) {
    auto waiting = std::move(reader);
    reader.reset();
    lock.unlock();
    return waiting;
}

void StreamCore::terminate(StreamTermination why, std::exception_ptr finishingError) {
    std::function<void(StreamTermination)> handler;
    std::shared_ptr<Resumption> waiting;
    {
        std::unique_lock lock(mutex);
        bool wasTerminated = finished || readerGone;
        if (why == StreamTermination::finished) {
            if (finished)
                return;
            finished = true;
            error = finishingError;
        } else {
            if (readerGone)
                return;
            readerGone = true;
        }
        // Only the first ending calls the handler: a stream that is finished and then loses its
        // reader reports `finished` and nothing more.
        if (!wasTerminated)
            handler = std::move(onTermination);
        onTermination = nullptr;
        waiting = std::move(reader);
        reader.reset();
    }
    if (waiting)
        waiting->resume();
    if (handler)
        handler(why);
}

boost::asio::awaitable<void> StreamCore::waitForReader(std::function<bool()> ready) {
    co_await suspend([this, &ready](std::shared_ptr<Resumption> waiting) {
        std::unique_lock lock(mutex);
        // Checked under the lock that also stores the reader, so a value yielded in between can't
        // be missed.
        if (ready()) {
            lock.unlock();
            waiting->resume();
            return;
        }
        reader = std::move(waiting);
    });
}

} // namespace tolmo::detail
