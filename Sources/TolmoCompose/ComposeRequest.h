#pragma once

// What opens one composer window: a fresh identity, what to write and, for a reply or a forward, the stored
// copy (placement) of the message answered. Its coded form is the window's saved value, so a restored
// window keeps its identity.

#include "TolmoCompose/ReplyDraft.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

struct ComposeRequest {
    std::string id; // a UUID, upper-case, 8-4-4-4-12
    ReplyDraft::Kind kind = ReplyDraft::Kind::newMessage;
    std::optional<std::int64_t> messageID;

    // A new random id.
    ComposeRequest(ReplyDraft::Kind kind, std::optional<std::int64_t> messageID);

    // {"id": ..., "kind": ..., "messageID": ...}, the last only when present.
    std::string encoded() const;
    // Throws ComposeRequestError for a missing or malformed "id" or "kind" or a "messageID" that is no
    // 64-bit integer; other keys are ignored and a null "messageID" is absent.
    static ComposeRequest decoded(std::string_view json);

    static bool isUUID(std::string_view text);

    friend bool operator==(const ComposeRequest&, const ComposeRequest&) = default;

private:
    ComposeRequest(std::string id, ReplyDraft::Kind kind, std::optional<std::int64_t> messageID);
};

} // namespace tolmo

template <> struct std::hash<tolmo::ComposeRequest> {
    std::size_t operator()(const tolmo::ComposeRequest& request) const noexcept;
};
