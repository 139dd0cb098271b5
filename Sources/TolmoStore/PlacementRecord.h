#pragma once

#include "TolmoShared/MailValues.h"
#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/RecordSupport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmo {

class Row;

// One copy of a message in a folder at a UID; (folderID, uid) is unique.
struct PlacementRecord {
    static constexpr std::string_view tableName = "placement";
    static constexpr std::array<std::string_view, 8> columnNames{
        "id", "messageID", "folderID", "uid", "isSeen", "isFlagged", "isAnswered", "isLeaving"};
    // A placement belongs to the message whose id is its messageID; list rows join it under "message".
    static constexpr BelongsTo message{"message", "message", "messageID"};

    std::optional<std::int64_t> id;
    std::int64_t messageID = 0;
    std::int64_t folderID = 0;
    std::int64_t uid = 0;
    bool isSeen = false;
    bool isFlagged = false;
    bool isAnswered = false;
    bool isLeaving = false; // hidden while a move or delete runs on the server

    PlacementRecord() = default;
    PlacementRecord(std::int64_t messageID, std::int64_t folderID, std::int64_t uid, MessageFlags flags)
        : messageID(messageID), folderID(folderID), uid(uid), isSeen(flags.isSeen),
          isFlagged(flags.isFlagged), isAnswered(flags.isAnswered) {}

    MessageFlags flags() const { return {isSeen, isFlagged, isAnswered}; }

    // The column values in the order of `columnNames`.
    Arguments columnValues() const;
    // Throws DatabaseError when a column the record needs is NULL or holds a value of no case.
    static PlacementRecord decode(const Row& row);

    friend bool operator==(const PlacementRecord&, const PlacementRecord&) = default;
};

static_assert(everyColumnNamed(PlacementRecord::columnNames));

} // namespace tolmo

template <> struct std::hash<tolmo::PlacementRecord> {
    std::size_t operator()(const tolmo::PlacementRecord& p) const noexcept {
        return tolmo::hashFields(p.id, p.messageID, p.folderID, p.uid, p.isSeen, p.isFlagged, p.isAnswered,
                                 p.isLeaving);
    }
};
