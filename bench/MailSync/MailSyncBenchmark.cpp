// Account passes over a mailbox of 20,000 messages with header blocks of the size real mail carries: the
// first pass until every header is stored and the first list page can be read, a pass with nothing changed,
// and one after 1,000 flags changed on the server. The server is held in memory, so the figures are the
// engine's and the store's share of a pass, without the network.
#include "PassBenchmarks.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoIMAP/Server/InMemoryMailServer.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/RealisticHeader.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using tolmo::imap::InMemoryMailServer;

using tolmo::bench::flagsChanged;
using tolmo::bench::mailboxSize;

struct Account {
    tolmo::testing::TemporaryDirectory scratch;
    tolmo::MailTree tree{scratch.path() / tolmo::MailTree::rootName};
    std::unique_ptr<tolmo::MailDatabase> database =
        std::make_unique<tolmo::MailDatabase>(scratch.path() / "mail.sqlite", tree);
    tolmo::MailStore store{*database, tree};
    tolmo::SettingsStore settings = tolmo::SettingsStore::open(scratch.path() / "defaults.json");
    std::chrono::system_clock::time_point now = std::chrono::sys_days(std::chrono::year(2026) / 3 / 15);
    tolmo::CacheDepth depth{settings, [this] { return now; }};
    boost::asio::io_context context;
    std::shared_ptr<InMemoryMailServer> server = std::make_shared<InMemoryMailServer>(context.get_executor());
    std::shared_ptr<tolmo::MailSyncEngine> engine = std::make_shared<tolmo::MailSyncEngine>(
        context.get_executor(), store, [this](const tolmo::AccountRecord&) { return server; }, depth,
        [this] { return now; });
    tolmo::AccountRecord account = run(store.addAccount(tolmo::AccountRecord::gmail("me@x.org", 0)));

    Account() {
        server->addFolder({"INBOX", "Inbox", "/", tolmo::FolderRole::inbox, true}, 1);
        // Synced after the inbox, so the connection is left with this one selected, as in a real account.
        server->addFolder({"Archive", "Archive", "/", std::nullopt, true}, 1);
        for (int i = 1; i <= mailboxSize; ++i) {
            std::string text = tolmo::testing::realisticHeader(i) + "--b" + std::to_string(i) + "--\r\n";
            InMemoryMailServer::Message message;
            message.bytes.assign(text.begin(), text.end());
            message.internalDate = now - std::chrono::minutes(i);
            server->addMessage("INBOX", std::move(message));
        }
    }

    template <typename T> T run(boost::asio::awaitable<T> operation) {
        auto result = boost::asio::co_spawn(context, std::move(operation), boost::asio::use_future);
        context.restart();
        context.run();
        return result.get();
    }
    void pass() { run(engine->sync(account)); }
    // The first page of the inbox's list, as the message list reads it.
    std::size_t firstPage() {
        auto folders = run(store.folders(*account.id));
        auto stream = store.observeMessages(*folders.front().id, 50);
        auto page = run(stream.next());
        return page ? page->size() : 0;
    }
    bool changeFlags(bool seen) {
        for (int uid = 1; uid <= flagsChanged; ++uid)
            server->setFlags("INBOX", uid * 7, {.isSeen = seen});
        return true;
    }
};

std::unique_ptr<Account> freshAccount() {
    return std::make_unique<Account>();
}

void firstPass(benchmark::State& state) {
    tolmo::bench::measureFirstPass(state, freshAccount);
}
void unchangedPass(benchmark::State& state) {
    tolmo::bench::measureUnchangedPass(state, freshAccount);
}
void flagPass(benchmark::State& state) {
    tolmo::bench::measureFlagPass(state, freshAccount);
}

BENCHMARK(firstPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(unchangedPass)->Unit(benchmark::kMillisecond);
BENCHMARK(flagPass)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
