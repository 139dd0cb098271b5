// The account passes of PassBenchmarks.h against the local Dovecot over TLS (scripts/dovecot-test-server),
// its big folder filled with header blocks of the size real mail carries. The argument 0 runs the store
// without flushing its message files to the disk, to show the share of the per-file flush.

#include "PassBenchmarks.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/RealisticHeader.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using tolmo::testing::DovecotTestServer;

using tolmo::bench::flagsChanged;
using tolmo::bench::mailboxSize;
constexpr const char* folderPath = "Bench-Mailbox";

// The files' bytes reach the disk when the system gets to them, not before each name is given.
class UnflushedFileCalls final : public tolmo::FileCalls {
public:
    void writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
        createFile(path, bytes);
    }
    void flushFiles(const std::vector<std::filesystem::path>&) const override {}
    void flushDirectory(const std::filesystem::path&) const override {}
};

const tolmo::FileCalls& fileCalls(bool flushes) {
    static const UnflushedFileCalls unflushed;
    return flushes ? tolmo::FileCalls::system() : unflushed;
}

// Fills the folder once per process; the fill is not measured.
bool mailboxFilled() {
    static const bool filled = [] {
        if (tolmo::imap::test::gmailLikeDovecotPort() == 0)
            return false;
        std::vector<DovecotTestServer::Delivery> messages;
        const auto arrived = std::chrono::system_clock::now() - 24h;
        for (int i = 1; i <= mailboxSize; ++i)
            messages.push_back({tolmo::testing::realisticHeader(i) + "--b" + std::to_string(i) + "--\r\n",
                                arrived + std::chrono::seconds(i)});
        return DovecotTestServer::gmailLike().importMessages("tolmo", folderPath, messages);
    }();
    return filled;
}

struct Account {
    explicit Account(bool flushes) : tree(scratch.path() / tolmo::MailTree::rootName, fileCalls(flushes)) {}
    ~Account() {
        run(server->close());
        tolmo::detail::settleBeforeDestruction(context);
    }

    tolmo::testing::TemporaryDirectory scratch;
    tolmo::MailTree tree;
    std::unique_ptr<tolmo::MailDatabase> database =
        std::make_unique<tolmo::MailDatabase>(scratch.path() / "mail.sqlite", tree);
    tolmo::MailStore store{*database, tree};
    tolmo::SettingsStore settings = tolmo::SettingsStore::open(scratch.path() / "defaults.json");
    tolmo::CacheDepth depth{settings, [] { return std::chrono::system_clock::now(); }};
    boost::asio::io_context context;
    std::shared_ptr<tolmo::imap::IMAPMailServer> server = tolmo::imap::test::gmailLikeMailServer();
    std::shared_ptr<tolmo::MailSyncEngine> engine = std::make_shared<tolmo::MailSyncEngine>(
        context.get_executor(), store, [this](const tolmo::AccountRecord&) { return server; }, depth,
        [] { return std::chrono::system_clock::now(); });
    tolmo::AccountRecord account = run(store.addAccount(tolmo::AccountRecord::gmail("me@x.org", 0)));

    // The pool keeps its connections reading on the loop between leases: each operation runs the loop
    // until that operation ends.
    template <typename T> T run(boost::asio::awaitable<T> operation) {
        return tolmo::runBlocking(context, [&operation] { return std::move(operation); });
    }
    void pass() { run(engine->sync(account)); }
    // The first page of the big folder's list, as the message list reads it.
    std::size_t firstPage() {
        for (const auto& folder : run(store.folders(*account.id)))
            if (folder.path == folderPath) {
                auto stream = store.observeMessages(*folder.id, 50);
                auto page = run(stream.next());
                return page ? page->size() : 0;
            }
        return 0;
    }
    bool changeFlags(bool seen) {
        static const std::string every7th = [] {
            std::string uids;
            for (int uid = 7; uid <= 7 * flagsChanged; uid += 7)
                uids += (uids.empty() ? "" : ",") + std::to_string(uid);
            return uids;
        }();
        return DovecotTestServer::gmailLike()
            .doveadm(std::string("flags ") + (seen ? "add" : "remove") + " -u tolmo '\\Seen' mailbox " +
                     folderPath + " uid " + every7th)
            .has_value();
    }
};

// A fresh account over a store that flushes its files or not, as the benchmark's argument says.
auto accounts(benchmark::State& state) {
    return [flushes = state.range(0) != 0] { return std::make_unique<Account>(flushes); };
}

bool ready(benchmark::State& state) {
    if (mailboxFilled())
        return true;
    state.SkipWithError("scripts/dovecot-test-server did not start or took no messages");
    return false;
}

void firstPass(benchmark::State& state) {
    if (ready(state))
        tolmo::bench::measureFirstPass(state, accounts(state));
}
void unchangedPass(benchmark::State& state) {
    if (ready(state))
        tolmo::bench::measureUnchangedPass(state, accounts(state));
}
void flagPass(benchmark::State& state) {
    if (ready(state))
        tolmo::bench::measureFlagPass(state, accounts(state));
}

BENCHMARK(firstPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(unchangedPass)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(flagPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
