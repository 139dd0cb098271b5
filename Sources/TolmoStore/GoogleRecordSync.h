#pragma once

#include "TolmoStore/Database/RecordRows.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// Makes the stored records that `where` selects exactly `records`, matched by `googleID`: stored ones
// missing from `records` are deleted, matching ones updated in place with their id and what
// `keepLocal(record, stored)` takes over from the stored one, and the rest inserted. `records` come back
// with their ids. Runs inside the caller's write.
template <typename R, typename KeepLocal>
void replaceByGoogleID(Connection& connection, std::vector<R>& records, std::string_view where,
                       const Arguments& arguments, KeepLocal keepLocal) {
    std::map<std::string, R> stored;
    for (auto& record : RecordRows::fetchAll<R>(connection, where, arguments))
        stored.emplace(record.googleID, record);
    std::set<std::string> given;
    for (const auto& record : records)
        given.insert(record.googleID);
    for (const auto& [googleID, record] : stored)
        if (!given.contains(googleID))
            RecordRows::deleteOne<R>(connection, *record.id);
    for (auto& record : records) {
        if (auto found = stored.find(record.googleID); found != stored.end()) {
            record.id = found->second.id;
            keepLocal(record, found->second);
            RecordRows::update(connection, record);
        } else {
            RecordRows::insert(connection, record);
        }
    }
}

} // namespace tolmo
