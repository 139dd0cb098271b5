// The account passes of PassBenchmarks.h against the local Dovecot over TLS (scripts/dovecot-test-server),
// its big folder filled with header blocks of the size real mail carries. The argument 0 runs the store
// without flushing its message files to the disk, to show the share of the per-file flush. Then the bodies
// of that folder once its headers are stored: the backfill's rate with its pauses kept (argument 1) and
// taken out (0), and the time from a reading pane's request for a body not held to its bytes in the store,
// on a connection that has the folder open (1) or another one (0). Last, where the time to the first rows of
// the big folder goes in a first pass: when each of its commands left, and when 100 of its rows committed.

#include "PassBenchmarks.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoIMAPTests/Server/GmailLikeDovecot.h"
#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/RealisticHeader.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    void flushOpenFiles(const std::vector<int>&, const std::filesystem::path&) const override {}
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

// When each command of the account's connections went out, from the first one on.
class Timeline {
public:
    using Clock = std::chrono::steady_clock;
    void sent(std::string_view command) {
        std::lock_guard lock(mutex_);
        commands_.emplace_back(Clock::now(), std::string(command));
    }
    std::vector<std::pair<Clock::time_point, std::string>> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::string>> commands_;
};

struct Account {
    explicit Account(bool flushes, std::shared_ptr<Timeline> timeline = nullptr)
        : tree(scratch.path() / tolmo::MailTree::rootName, fileCalls(flushes)),
          server(tolmo::imap::test::gmailLikeMailServer(
              "tolmo", timeline ? tolmo::imap::CommandTrace(
                                      [timeline](std::string_view command) { timeline->sent(command); })
                                : tolmo::imap::CommandTrace())) {}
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
    std::shared_ptr<tolmo::imap::IMAPMailServer> server;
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

// The backfill's clock: each pause between messages kept or over at once, and the backfill ended after
// `messages` fetches, as a cancellation would.
class CountingClock final : public tolmo::Clock {
public:
    CountingClock(bool pauses, int messages) : pauses_(pauses), left_(messages) {}
    TimePoint now() const override { return real_.now(); }
    boost::asio::awaitable<void> sleep(Duration duration) override {
        if (duration >= tolmo::BodyBackfill::whenIdle || --left_ <= 0)
            throw tolmo::CancellationError();
        co_await real_.sleep(pauses_ ? duration : Duration::zero());
    }

private:
    tolmo::SystemClock real_;
    bool pauses_;
    int left_;
};

void backfill(benchmark::State& state) {
    if (!ready(state))
        return;
    const bool pauses = state.range(0) != 0;
    const int messages = pauses ? 25 : 400;
    auto account = std::make_unique<Account>(true);
    account->pass();
    std::int64_t fetched = 0;
    for (auto _ : state) {
        CountingClock clock(pauses, messages);
        const tolmo::BodyBackfill body(account->store, account->engine, account->depth, clock);
        account->run(body.run(account->account));
        fetched += messages;
    }
    state.counters["messages/s"] = benchmark::Counter(double(fetched), benchmark::Counter::kIsRate);
}

void readingPaneBody(benchmark::State& state) {
    if (!ready(state))
        return;
    const bool open = state.range(0) != 0;
    auto account = std::make_unique<Account>(true);
    account->pass();
    const auto folders = account->run(account->store.folders(*account->account.id));
    const auto big = std::find_if(folders.begin(), folders.end(), [](const tolmo::FolderRecord& folder) {
        return folder.path == folderPath;
    });
    const auto other = std::find_if(folders.begin(), folders.end(),
                                    [](const tolmo::FolderRecord& folder) { return folder.path == "INBOX"; });
    auto examine = [&](const std::string& path) {
        auto body = [path](tolmo::imap::MailServerSession& session) -> boost::asio::awaitable<void> {
            co_await session.examine(path);
        };
        account->run(account->server->withSession(std::move(body)));
    };
    auto lacking = account->run(account->store.messagesLackingBytes(*account->account.id, std::nullopt, 400));
    std::erase_if(lacking,
                  [&](const tolmo::MessageEntry& entry) { return entry.placement.folderID != *big->id; });
    std::size_t next = 0;
    if (open)
        examine(folderPath);
    for (auto _ : state) {
        state.PauseTiming();
        if (!open)
            examine(other->path);
        if (next == lacking.size())
            state.SkipWithError("no message left without its body");
        state.ResumeTiming();
        if (next == lacking.size())
            break;
        const auto bytes = account->run(account->engine->fetchBody(lacking[next++], *big, account->account));
        if (!bytes)
            state.SkipWithError("the server gave no body");
    }
}

// A first pass of a fresh store, from its first command until 100 rows of the big folder are committed (what
// the list shows as it opens); the counters say when, in ms from the first command, the big folder's EXAMINE,
// its window SEARCH and its first two UID FETCHes went out. The second fetch goes out once the first piece's
// answer is read, so "first fetch answered" less "first fetch sent" is the server's answer with our reading
// of it, and "100 rows" less "first fetch answered" is the store's first write and its commit.
void firstRows(benchmark::State& state) {
    if (!ready(state))
        return;
    constexpr std::int64_t shown = 100;
    std::map<std::string, double> sums;
    for (auto _ : state) {
        state.PauseTiming();
        auto timeline = std::make_shared<Timeline>();
        auto account = std::make_unique<Account>(state.range(0) != 0, timeline);
        state.ResumeTiming();
        std::thread passing([&] { account->pass(); });
        const auto rows = [&] {
            return account->database->writer().readNow([](tolmo::Connection& db) {
                return db
                    .fetchValue<std::int64_t>(
                        "SELECT COUNT(*) FROM placement JOIN folder ON folder.id = placement.folderID\n"
                        "WHERE folder.path = ?",
                        std::string(folderPath))
                    .value_or(0);
            });
        };
        while (rows() < shown)
            std::this_thread::sleep_for(1ms);
        const auto committed = Timeline::Clock::now();
        state.PauseTiming();
        passing.join();
        const auto commands = timeline->commands();
        const auto since = [&](Timeline::Clock::time_point at) {
            return std::chrono::duration<double, std::milli>(at - commands.front().first).count();
        };
        std::map<std::string, double> times;
        std::vector<Timeline::Clock::time_point> fetches;
        for (const auto& [at, command] : commands) {
            if (command.starts_with("EXAMINE") && command.find(folderPath) != std::string::npos)
                times.try_emplace("examine sent ms", since(at));
            else if (command.starts_with("UID SEARCH") && times.contains("examine sent ms"))
                times.try_emplace("search sent ms", since(at));
            else if (command.starts_with("UID FETCH") && times.contains("search sent ms") &&
                     fetches.size() < 2)
                fetches.push_back(at);
        }
        if (fetches.size() == 2) {
            times["first fetch sent ms"] = since(fetches[0]);
            times["first fetch answered ms"] = since(fetches[1]);
        }
        times["100 rows ms"] = since(committed);
        for (const auto& [name, time] : times)
            sums[name] += time;
        account.reset();
        state.ResumeTiming();
    }
    for (const auto& [name, sum] : sums)
        state.counters[name] = sum / double(state.iterations());
}

BENCHMARK(firstPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(firstRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(backfill)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(readingPaneBody)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(unchangedPass)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(flagPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
