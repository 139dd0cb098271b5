#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolmo::imap {

// One range of a sequence or UID set; `last` absent stands for "*", the largest number in use.
struct SequenceRange {
    std::uint32_t first = 0;
    std::optional<std::uint32_t> last;

    static SequenceRange single(std::uint32_t number) { return {number, number}; }
    bool operator==(const SequenceRange&) const = default;
};

// A sequence set as IMAP writes it: "3:5,9", "1:*". The ranges keep the order they were given in.
struct SequenceSet {
    std::vector<SequenceRange> ranges;

    // Every number from 1 to "*".
    static SequenceSet all() { return {{SequenceRange{1, std::nullopt}}}; }

    // The ascending ranges of the given numbers; duplicates merge and 0 is dropped. None when nothing is
    // left.
    static std::optional<SequenceSet> of(std::vector<std::uint32_t> numbers);

    // The numbers of every range in order, each range from its low end to its high end, at most `maxCount`
    // of them: a server's "1:4294967295" must not become four billion entries. Ranges with "*" are skipped.
    std::vector<std::uint32_t> expanded(std::size_t maxCount) const;

    std::string wireText() const;

    bool operator==(const SequenceSet&) const = default;
};

} // namespace tolmo::imap
