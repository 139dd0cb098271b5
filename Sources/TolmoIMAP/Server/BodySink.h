#pragma once

#include "TolmoIMAP/Bytes.h"

#include <cstdint>
#include <map>
#include <span>
#include <utility>

namespace tolmo::imap {

// Where the bytes of a whole-message body go as they stream in, so that no layer holds the message whole.
// A body comes as `begin`, any number of `append`, then `keep` once its answer turns out to be the asked
// message's. A body that is not kept (another message's, or one whose answer could not be read) is
// followed by another `begin` or by the end of the fetch, and its bytes are the sink's to drop. The calls
// come from the connection's reader while the answer streams in: a sink that cannot take the bytes keeps its
// failure for its owner to raise once the fetch has ended, rather than throw and leave the answer half read.
class BodySink {
public:
    virtual ~BodySink() = default;

    virtual void begin() = 0;
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
    // The body since the last `begin` is the whole message at this UID.
    virtual void keep(std::int64_t uid) = 0;
};

// Every kept body in memory, by UID: for callers that want the bytes themselves.
class CollectedBodies final : public BodySink {
public:
    std::map<std::int64_t, Bytes> bodies;

    void begin() override { current_.clear(); }
    void append(std::span<const std::uint8_t> bytes) override {
        current_.insert(current_.end(), bytes.begin(), bytes.end());
    }
    void keep(std::int64_t uid) override { bodies[uid] = std::exchange(current_, {}); }

private:
    Bytes current_;
};

} // namespace tolmo::imap
