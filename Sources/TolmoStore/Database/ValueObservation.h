#pragma once

#include "TolmoPlatform/AsyncStream.h"
#include "TolmoStore/Database/DatabasePool.h"

#include <functional>

namespace tolmo {

// The result of `query` as a stream: the first value at once, the whole result again after each committed
// change of the tables it read, an unbounded buffer; a database error ends the stream with that error, and
// the reader going away ends the observation.
template <typename T> AsyncStream<T> observeValues(DatabasePool& pool, std::function<T(Connection&)> query) {
    auto [stream, continuation] = AsyncStream<T>::make(StreamBuffering::unbounded());
    auto producer = continuation;
    DatabaseObservation observation = pool.observe<T>(
        std::move(query), [producer](T value) { producer.yield(std::move(value)); },
        [producer](std::exception_ptr error) { producer.finish(error); });
    continuation.onTermination([observation](StreamTermination) { observation.cancel(); });
    return std::move(stream);
}

} // namespace tolmo
