/*
 * Turns message numbers into compact ranges, ranges back into numbers, and a set into the text
 * IMAP sends.
 */
#include "TolmoIMAP/SequenceSet.h"

#include <algorithm>

namespace tolmo::imap {

std::optional<SequenceSet> SequenceSet::of(std::vector<std::uint32_t> numbers) {
    std::erase(numbers, 0u);
    if (numbers.empty())
        return std::nullopt;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    SequenceSet set;
    for (std::uint32_t n : numbers) {
        // Every range here comes from `single`, so `last` is set. The sorted numbers 3, 4, 5, 9
        // grow one range to 3:5, then 9 starts another.
        if (!set.ranges.empty() && *set.ranges.back().last + 1 == n)
            set.ranges.back().last = n;
        else
            set.ranges.push_back(SequenceRange::single(n));
    }
    return set;
}

std::vector<std::uint32_t> SequenceSet::expanded(std::size_t maxCount) const {
    std::vector<std::uint32_t> numbers;
    for (const SequenceRange& range : ranges) {
        if (!range.last)
            continue;
        // IMAP lets a range be written from either end, so 5:3 gives 3, 4, 5.
        std::uint32_t low = std::min(range.first, *range.last), high = std::max(range.first, *range.last);
        // The counter is 64 bits wide: a 32-bit one would wrap to 0 after 4294967295 and never
        // pass `high`.
        for (std::uint64_t n = low; n <= high; ++n) {
            if (numbers.size() == maxCount)
                return numbers;
            numbers.push_back(std::uint32_t(n));
        }
    }
    return numbers;
}

std::string SequenceSet::wireText() const {
    std::string text;
    for (const SequenceRange& range : ranges) {
        if (!text.empty())
            text += ',';
        text += std::to_string(range.first);
        if (!range.last)
            text += ":*";
        else if (*range.last != range.first)
            text += ':' + std::to_string(*range.last);
    }
    return text;
}

} // namespace tolmo::imap
