#pragma once

// The input layout of fuzzers that feed a stream in reads the input chooses: one byte n (the number of
// splits, at most 15), n bytes of read lengths, then the stream itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tolmo::fuzz {

struct SplitInput {
    std::span<const std::uint8_t> lengths;
    std::span<const std::uint8_t> stream;
};

// Nothing when the input is too short to hold its lengths.
inline std::optional<SplitInput> splitInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return std::nullopt;
    const std::size_t splits = data[0] % 16;
    if (size < 1 + splits)
        return std::nullopt;
    return SplitInput{{data + 1, splits}, {data + 1 + splits, size - 1 - splits}};
}

} // namespace tolmo::fuzz
