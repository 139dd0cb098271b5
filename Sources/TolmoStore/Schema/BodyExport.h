#pragma once

#include "TolmoStore/Database/DatabaseValue.h"
#include "TolmoStore/MailTree.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tolmo {

class Connection;

// Moves the message bodies that older schemas kept in the database into the mail tree: one file per message,
// linked into every folder that holds a copy. A body that cannot be written is counted, not fatal.
class BodyExport {
public:
    explicit BodyExport(MailTree tree) : tree_(std::move(tree)) {}

    // Runs on the schema update's connection, inside its transaction. `directories` maps folder ids to their
    // new directories. Throws only when a query fails or the written directories cannot be flushed.
    void run(Connection& connection, const std::map<std::int64_t, std::string>& directories);

    // Messages whose body could not be exported.
    int failed() const;

private:
    std::optional<Blob> body(std::int64_t messageID, Connection& connection) const;
    void countFailure();

    MailTree tree_;
    mutable std::mutex mutex_;
    int failed_ = 0;
};

} // namespace tolmo
