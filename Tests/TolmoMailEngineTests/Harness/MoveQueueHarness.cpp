// A process to kill in the middle of a queue of moves: it opens the store of a data folder, syncs the
// account against a test Dovecot, then moves every inbox message whose subject starts with a prefix to
// "Projects" through the message actions, all queued at once, syncs, moves them back, and so on until it
// is killed. Prints "synced" once the first pass is done.
//
// Usage: MoveQueueHarness DATA_FOLDER PORT AUTHORITY USER PREFIX

#include "StoredOrFetchedBytes.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/Actions/MailActions.h"
#include "TolmoMail/Engine/CacheDepth.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace asio = boost::asio;
using namespace tolmo;

namespace {

asio::awaitable<FolderRecord> folderAt(const MailStore& store, std::int64_t accountID,
                                       const std::string& path) {
    for (auto& folder : co_await store.folders(accountID))
        if (folder.path == path)
            co_return folder;
    throw std::runtime_error("no folder " + path);
}

// The folder's messages whose subject starts with `prefix`.
asio::awaitable<std::vector<MessageEntry>> entriesIn(const MailStore& store, const FolderRecord& folder,
                                                     const std::string& prefix) {
    auto listing = store.observeMessages(*folder.id, -1);
    auto entries = co_await listing.next();
    std::vector<MessageEntry> chosen;
    for (auto& entry : entries.value_or(std::vector<MessageEntry>{}))
        if (entry.message.subject.starts_with(prefix))
            chosen.push_back(std::move(entry));
    co_return chosen;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: MoveQueueHarness DATA_FOLDER PORT AUTHORITY USER PREFIX\n";
        return 2;
    }
    const std::filesystem::path data = argv[1];
    const auto port = static_cast<std::uint16_t>(std::stoi(argv[2]));
    const std::string prefix = argv[5];

    asio::io_context context;
    MailTree tree{data / MailTree::rootName};
    MailDatabase database(data / "mail.sqlite", tree);
    MailStore store{database, tree};
    SettingsStore settings = SettingsStore::open(data / "defaults.json");
    CacheDepth depth{settings, [] { return std::chrono::system_clock::now(); }};
    std::shared_ptr<imap::MailServer> server = imap::test::dovecotMailServer(port, argv[3], argv[4]);
    MailSyncEngine::ServerLookup lookup = [server](const AccountRecord&) { return server; };
    auto engine = std::make_shared<MailSyncEngine>(context.get_executor(), store, lookup, depth,
                                                   [] { return std::chrono::system_clock::now(); });
    SystemClock clock;
    auto actions = std::make_shared<MailActions>(context.get_executor(), store, lookup,
                                                 testing::storedOrFetchedBytes(store, engine), clock);

    runBlocking(context, [&]() -> asio::awaitable<void> {
        auto accounts = co_await store.accounts();
        const AccountRecord account = accounts.at(0);
        co_await engine->sync(account);
        std::cout << "synced" << std::endl;
        for (std::pair<std::string, std::string> way{"INBOX", "Projects"};;
             std::swap(way.first, way.second)) {
            const FolderRecord from = co_await folderAt(store, *account.id, way.first);
            const FolderRecord to = co_await folderAt(store, *account.id, way.second);
            std::vector<Task<MailActions::Move>> moves;
            for (auto& entry : co_await entriesIn(store, from, prefix))
                moves.push_back(actions->move(std::move(entry), to, account));
            for (auto& move : moves) {
                try {
                    co_await move.value();
                } catch (const std::exception& error) {
                    std::cerr << "a move failed: " << error.what() << std::endl;
                }
            }
            co_await engine->sync(account);
        }
    });
}
