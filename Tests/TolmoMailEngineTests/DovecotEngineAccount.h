#pragma once

// One account's store and sync engine in a scratch folder, over the Dovecot laid out like Gmail, signed in
// with a password over TLS, and every message within the cache window. Shared by the
// benchmarks that put the engine against a real server.

#include "TolmoCommon/SettingsKey.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>

namespace tolmo::testing {

struct DovecotEngineAccount : ScratchStore {
    DovecotEngineAccount() { settings.set(SettingsKey::mailCacheEverything, SettingsKey::mailCacheMonths); }
    ~DovecotEngineAccount() { run(server->close()); }

    // Runs the operation on the account's loop until it ends; the pool keeps the loop busy between leases.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return runBlocking(context, [&operation] { return std::move(operation); });
    }
    std::int64_t folderID(const std::string& path) {
        for (const auto& folder : run(store.folders(*account.id)))
            if (folder.path == path)
                return *folder.id;
        return -1;
    }

    static std::chrono::system_clock::time_point now() { return std::chrono::system_clock::now(); }

    CacheDepth depth{settings, now};
    boost::asio::io_context context;
    std::shared_ptr<imap::IMAPMailServer> server = imap::test::gmailLikeMailServer();
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, depth, now);
    AccountRecord account = run(store.addAccount(AccountRecord::gmail("tolmo", 0)));
};

} // namespace tolmo::testing
