/*
 * Merges neighbouring StreamingBytes into one, so parses of the same bytes cut at different places
 * can be compared.
 */
#pragma once

#include "TolmoIMAP/Response.h"

#include <variant>
#include <vector>

namespace tolmo::imap::test {

// Consecutive section chunks joined, since their boundaries follow the reads.
inline std::vector<Response> joinedChunks(std::vector<Response> responses) {
    std::vector<Response> result;
    for (Response& response : responses) {
        auto* chunk = std::get_if<StreamingBytes>(&response);
        // Looked up anew each round, since push_back may move the elements of result.
        auto* previous = result.empty() ? nullptr : std::get_if<StreamingBytes>(&result.back());
        if (chunk && previous)
            previous->bytes.insert(previous->bytes.end(), chunk->bytes.begin(), chunk->bytes.end());
        else
            result.push_back(std::move(response));
    }
    return result;
}

} // namespace tolmo::imap::test
