/*
 * Prepares a home directory for a test by making its data folder, opening the mail database inside
 * it and adding one Gmail-kind account through a mail store. The members are initialised in
 * declaration order, so the folder exists before the database is opened in it.
 */
#include "StoredAccount.h"

#include "TolmoShared/DataFolder.h"
#include "TolmoStore/MailStore.h"
#include "TolmoTestSupport/RunAwaitable.h"

namespace tolmo::testing {

namespace fs = std::filesystem;

namespace {

fs::path madeDataFolder(const fs::path& home) {
    const fs::path folder = home / ".local/share/app.tolmo.client";
    fs::create_directories(folder);
    // Replaces the mode outright, because the one create_directories gives depends on the umask.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    return folder;
}

} // namespace

StoredAccount::StoredAccount(const fs::path& home, const std::string& address, std::uint16_t port)
    : dataFolder(madeDataFolder(home)),
      database(dataFolder / MailDatabase::fileName, MailTree(DataFolder::mailTree(dataFolder))) {
    MailStore store(database, MailTree(DataFolder::mailTree(dataFolder)));
    accountID = *runAwaitable(store.addAccount(AccountRecord(address, std::nullopt, AccountKind::gmail,
                                                             "127.0.0.1", port, TransportSecurity::tls,
                                                             "127.0.0.1", port, TransportSecurity::tls, 0)))
                     .id;
}

} // namespace tolmo::testing
