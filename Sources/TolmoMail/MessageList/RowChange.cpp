/*
 * Compares two lists of row prints and describes the step between them as counts. Rows are matched
 * by id from the top, then from the bottom, and the middle is searched for one kept run. Content
 * hashes are compared only afterwards, for the kept rows.
 */
#include "TolmoMail/MessageList/RowChange.h"

#include <algorithm>
#include <functional>

namespace tolmo {

RowPrint RowPrint::of(const MessageEntry& entry) {
    return {entry.placement.id.value_or(0), std::hash<MessageEntry>{}(entry)};
}

RowChange rowChange(const std::vector<RowPrint>& before, const std::vector<RowPrint>& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head].id == after[head].id)
        ++head;
    std::size_t tail = 0;
    // Limited to what the head left over, so no row counts twice: from ids 1, 1 to 1, the head is
    // 1, the tail 0 and one row is removed.
    while (tail < shorter - head && before[before.size() - 1 - tail].id == after[after.size() - 1 - tail].id)
        ++tail;

    // The middle: the first old row found further down the new list, and the run that follows it.
    const std::size_t oldEnd = before.size() - tail;
    const std::size_t newEnd = after.size() - tail;
    std::size_t leading = 0;
    std::size_t kept = 0;
    if (head < oldEnd)
        for (std::size_t at = head; at < newEnd; ++at)
            if (after[at].id == before[head].id) {
                leading = at - head;
                while (head + kept < oldEnd && at + kept < newEnd &&
                       before[head + kept].id == after[at + kept].id)
                    ++kept;
                break;
            }

    // For ids 1, 2, 3 becoming 4, 1, 2: head 0, leading 1, kept 2, removed 1, inserted 0. Without
    // a match, the whole middle is removed and inserted.
    RowChange change{head, leading, kept, oldEnd - head - kept, newEnd - head - leading - kept, {}};
    const auto compare = [&](std::size_t oldRow, std::size_t newRow) {
        if (before[oldRow].content != after[newRow].content)
            change.changed.push_back(newRow);
    };
    for (std::size_t row = 0; row < head; ++row)
        compare(row, row);
    for (std::size_t row = 0; row < kept; ++row)
        compare(head + row, head + leading + row);
    // Counts down from the tail's first row, which keeps `changed` in ascending order.
    for (std::size_t row = tail; row > 0; --row)
        compare(before.size() - row, after.size() - row);
    return change;
}

} // namespace tolmo
