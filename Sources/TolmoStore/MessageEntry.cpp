/*
 * Builds the select list for a placement joined to its message and decodes a row of that query,
 * both taking the message columns' prefix from one key so the names match.
 */
#include "TolmoStore/MessageEntry.h"

namespace tolmo {

const std::string& MessageEntry::selectColumns() {
    // Built on the first call; the static keeps the returned reference valid.
    static const std::string list = [] {
        std::string columns = "\"placement\".*";
        for (std::string_view column : MessageRecord::columnNames) {
            columns += ", \"message\".\"";
            columns += column;
            columns += "\" AS \"";
            columns += PlacementRecord::message.key;
            columns += '.';
            columns += column;
            columns += '"';
        }
        return columns;
    }();
    return list;
}

MessageEntry MessageEntry::decode(const Row& row) {
    return MessageEntry{PlacementRecord::decode(row),
                        MessageRecord::decode(row, std::string(PlacementRecord::message.key) + ".")};
}

} // namespace tolmo
