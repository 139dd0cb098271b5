#pragma once

// A data folder in a test's home, made as tolmo makes its own (0700), holding one account whose mail
// servers are on 127.0.0.1.

#include "TolmoStore/Schema/MailDatabase.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolmo::testing {

struct StoredAccount {
    // Makes home's data folder and its database with the account `address` on `port` for IMAP and SMTP.
    StoredAccount(const std::filesystem::path& home, const std::string& address, std::uint16_t port);

    std::filesystem::path dataFolder;
    MailDatabase database;
    std::int64_t accountID = 0;
};

} // namespace tolmo::testing
