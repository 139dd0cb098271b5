#pragma once

// How a list of rows became the next one, so a view moves only the rows that moved. Between the rows kept
// at the head and those kept at the tail: new rows come in first, then a run of old rows is kept, then the
// old rows after that run go and new ones take their place. The kept rows whose content changed are
// redrawn. A new message on top is one insertion (also when the oldest falls off a full list), a message
// moved away one removal, a message marked read one changed row; the selection and the scroll stay.

#include "TolmoStore/MessageEntry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolmo {

// A row as the view last showed it: the entry's placement id and a hash of all its fields.
struct RowPrint {
    std::int64_t id = 0;
    std::size_t content = 0;

    static RowPrint of(const MessageEntry& entry);
    friend bool operator==(const RowPrint&, const RowPrint&) = default;
};

struct RowChange {
    std::size_t head = 0;             // rows kept at the top, by id
    std::size_t leading = 0;          // new rows right after the head
    std::size_t kept = 0;             // old rows kept after those
    std::size_t removed = 0;          // old rows after the kept run that go
    std::size_t inserted = 0;         // new rows that take their place
    std::vector<std::size_t> changed; // kept rows, by their new index, whose content differs

    friend bool operator==(const RowChange&, const RowChange&) = default;
};

RowChange rowChange(const std::vector<RowPrint>& before, const std::vector<RowPrint>& after);

} // namespace tolmo
