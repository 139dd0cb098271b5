// The mail store under the load of a large mailbox: arriving headers stored in the folder sync's batches and
// whole messages in the backfill's, each beside a plain loop writing the same bytes into as many files
// (flushed file by file, and not flushed: the ratios are the price of the store's rows, links and one durable
// point per batch), a change reaching the message lists that watch a large folder, and the backfill's query
// for work.
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MailStoreQueries.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/RunAwaitable.h"
#include "TolmoTestSupport/TemporaryDirectory.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int mailboxSize = tolmo::testing::benchmarkSize(100'000);
const int arrivingCount = tolmo::testing::benchmarkSize(20'000);
constexpr int batchSize = 100; // the folder sync's header batches
const int wholeCount = tolmo::testing::benchmarkSize(5'000);
constexpr int wholeBatchSize = 32; // the body backfill's
constexpr std::size_t wholeSize = 8 * 1024;

using tolmo::testing::runAwaitable;
using tolmo::testing::TemporaryDirectory;

// A store with one account and its INBOX, in a fresh folder.
struct Mailbox {
    TemporaryDirectory scratch;
    tolmo::MailTree tree{scratch.path() / tolmo::MailTree::rootName};
    std::unique_ptr<tolmo::MailDatabase> database =
        std::make_unique<tolmo::MailDatabase>(scratch.path() / "mail.sqlite", tree);
    tolmo::MailStore store{*database, tree};
    std::int64_t account = *runAwaitable(store.addAccount(tolmo::AccountRecord::gmail("me@x.org", 0))).id;
    std::int64_t inbox =
        *runAwaitable(store.storeFolders({tolmo::FolderRecord(account, "INBOX", "INBOX", "/",
                                                              tolmo::FolderRole::inbox, true)},
                                         account))
             .front()
             .id;

    // `count` messages with one copy each in INBOX, newest at the highest UID, written in one statement
    // (no files).
    void fill(int count, const char* byteState) const {
        database->writer().writeNow([&](tolmo::Connection& db) {
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)\n"
                       "INSERT INTO message (accountID, identity, subject, senderAddress, recipients, "
                       "copyRecipients, sentAt, size, byteState)\n"
                       "SELECT ?, 'mid:' || i, 'Subject ' || i, 'ann@x.org', 'me@x.org', '', i * 60.0, 4000, "
                       "? FROM n",
                       std::int64_t(count), account, std::string(byteState));
            db.execute(
                "INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving)\n"
                "SELECT id, ?, id, 0, 0, 0, 0 FROM message",
                inbox);
        });
    }
};

std::vector<std::uint8_t> headerBlock(int uid) {
    const std::string block = "From: ann@x.org\r\nTo: me@x.org\r\nSubject: Subject " + std::to_string(uid) +
                              "\r\nMessage-ID: <" + std::to_string(uid) + "@x.org>\r\n\r\n";
    return {block.begin(), block.end()};
}

std::vector<std::uint8_t> wholeMessage(int uid) {
    std::vector<std::uint8_t> bytes = headerBlock(uid);
    for (std::size_t i = bytes.size(); i < wholeSize; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i % 64 == 63 ? '\n' : 'a' + i % 26));
    return bytes;
}

tolmo::IncomingPlacement arriving(int uid) {
    tolmo::IncomingPlacement p;
    p.uid = uid;
    p.identity = "mid:" + std::to_string(uid);
    p.headers.subject = "Subject " + std::to_string(uid);
    p.headers.senderAddress = "ann@x.org";
    p.headers.recipients = "me@x.org";
    p.sentAt = uid * 60.0;
    p.size = 4000;
    p.headerBlock = headerBlock(uid);
    return p;
}

// The same bytes as the store writes, one file each in one directory, flushed file by file or not at all.
void WriteFilesPlainly(benchmark::State& state, int count, std::vector<std::uint8_t> (*content)(int)) {
    const bool flush = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<TemporaryDirectory>();
        std::vector<std::vector<std::uint8_t>> files;
        for (int uid = 1; uid <= count; ++uid)
            files.push_back(content(uid));
        state.ResumeTiming();
        for (int uid = 1; uid <= count; ++uid)
            tolmo::testing::writeFilePlainly(scratch->path() / (std::to_string(uid) + ".eml"),
                                             files[std::size_t(uid - 1)], flush);
        state.PauseTiming();
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void WriteHeaderBlocksPlainly(benchmark::State& state) {
    WriteFilesPlainly(state, arrivingCount, &headerBlock);
}

void WriteWholeMessagesPlainly(benchmark::State& state) {
    WriteFilesPlainly(state, wholeCount, &wholeMessage);
}

// The backfill's work: messages known by their headers, stored whole in its batches.
void StoreWholeMessages(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto mailbox = std::make_unique<Mailbox>();
        mailbox->fill(wholeCount, "none");
        std::vector<std::vector<tolmo::MailStore::WholeMessage>> batches;
        for (int start = 1; start <= wholeCount; start += wholeBatchSize) {
            batches.emplace_back();
            for (int id = start; id < start + wholeBatchSize && id <= wholeCount; ++id)
                batches.back().push_back({wholeMessage(id), "preview", false, id});
        }
        state.ResumeTiming();
        for (auto& batch : batches)
            runAwaitable(mailbox->store.storeMessages(std::move(batch)));
        state.PauseTiming();
        mailbox.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * wholeCount);
}

// Stores the arriving headers of a whole mailbox, each batch one transaction with its header block files.
// "first batch/s" and "last batch/s" show whether storing slows as the folder grows.
void StoreArrivingMessages(benchmark::State& state) {
    const int total = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto mailbox = std::make_unique<Mailbox>();
        state.ResumeTiming();
        double firstBatch = 0;
        double lastBatch = 0;
        for (int start = 1; start <= total; start += batchSize) {
            std::vector<tolmo::IncomingPlacement> batch;
            for (int uid = start; uid < start + batchSize && uid <= total; ++uid)
                batch.push_back(arriving(uid));
            const auto began = Clock::now();
            runAwaitable(mailbox->store.insert(std::move(batch), mailbox->inbox, nullptr));
            const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
            if (start == 1)
                firstBatch = seconds;
            lastBatch = seconds;
        }
        state.counters["first batch msg/s"] = batchSize / firstBatch;
        state.counters["last batch msg/s"] = batchSize / lastBatch;
        state.PauseTiming();
        mailbox.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * total);
}

// One flag change in a folder, from the start of its write until each of 10 observers of the folder's first
// 500 rows has the list that shows it: the folder holds all 100,000 messages of the account, or only its 10
// oldest (the walk along sentAt then passes every newer message).
void ObservedChangeReachesTenLists(benchmark::State& state) {
    constexpr int observers = 10;
    const bool small = state.range(0) != 0;
    Mailbox mailbox;
    mailbox.fill(mailboxSize, "none");
    std::int64_t observed = mailbox.inbox;
    std::int64_t changedUID = mailboxSize;
    if (small) {
        observed =
            *runAwaitable(mailbox.store.storeFolders({tolmo::FolderRecord(mailbox.account, "Small", "Small",
                                                                          "/", std::nullopt, true)},
                                                     mailbox.account))
                 .front()
                 .id;
        changedUID = 10;
        mailbox.database->writer().writeNow([&](tolmo::Connection& db) {
            db.execute(
                "INSERT INTO placement (messageID, folderID, uid, isSeen, isFlagged, isAnswered, isLeaving)\n"
                "SELECT id, ?, id, 0, 0, 0, 0 FROM message WHERE id <= ?",
                observed, changedUID);
        });
    }
    state.SetLabel(mailbox.database->writer().readNow([&](tolmo::Connection& db) {
        std::string plan;
        db.fetchAll(
            "EXPLAIN QUERY PLAN " +
                tolmo::MailStoreQueries::messageList("placement.folderID = ?",
                                                     small ? tolmo::MailStoreQueries::ListPlan::sortCopies
                                                           : tolmo::MailStoreQueries::ListPlan::walkSentAt),
            [&](const tolmo::Row& row) {
                plan += row.get<std::string>(3) + "; ";
                return 0;
            },
            observed, std::int64_t(500));
        return plan;
    }));

    std::mutex mutex;
    std::condition_variable delivered;
    std::vector<int> seen(observers, -1); // the isSeen of the newest row each observer last got
    boost::asio::io_context context;
    for (int i = 0; i < observers; ++i)
        boost::asio::co_spawn(
            context,
            [&, i, stream = mailbox.store.observeMessages(observed, 500)]() mutable
            -> boost::asio::awaitable<void> {
                while (auto list = co_await stream.next()) {
                    std::lock_guard lock(mutex);
                    seen[i] = list->front().placement.isSeen;
                    delivered.notify_all();
                }
            },
            boost::asio::detached);
    std::thread loop([&] { context.run(); });

    const auto waitFor = [&](int value) {
        std::unique_lock lock(mutex);
        delivered.wait(lock, [&] {
            for (int s : seen)
                if (s != value)
                    return false;
            return true;
        });
    };
    waitFor(0);
    bool isSeen = false;
    for (auto _ : state) {
        isSeen = !isSeen;
        const auto began = Clock::now();
        runAwaitable(mailbox.store.changeFlags({{changedUID, {isSeen, false, false}}}, observed));
        waitFor(isSeen);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    }
    mailbox.database->writer().close();
    loop.join();
}

// The sweep at the start over a 100,000-message INBOX (a file each, every tenth a header block beside its
// whole file), while a write is made again and again beside it: "longest write wait" is what the sync's first
// writes would wait at worst.
void SweepAtStartBesideWrites(benchmark::State& state) {
    Mailbox mailbox;
    mailbox.fill(mailboxSize, "headers");
    const fs::path inbox = mailbox.tree.url({"me@x.org", "INBOX"});
    const auto block = headerBlock(1);
    for (auto _ : state) {
        state.PauseTiming();
        for (int uid = 1; uid <= mailboxSize; ++uid) {
            const std::string name = std::to_string(uid);
            tolmo::testing::writeFilePlainly(inbox / (name + ".partial.eml"), block, false);
            if (uid % 10 == 0)
                tolmo::testing::writeFilePlainly(inbox / (name + ".eml"), block, false);
        }
        runAwaitable(mailbox.store.markSynced(mailbox.inbox, 0)); // the log of the fill checkpointed first
        std::atomic<bool> swept = false;
        double longestWait = 0;
        state.ResumeTiming();
        std::thread sweeping([&] {
            runAwaitable(mailbox.store.sweepAtStart(mailbox.account));
            swept = true;
        });
        while (!swept) {
            const auto began = Clock::now();
            runAwaitable(mailbox.store.markSynced(mailbox.inbox, 1));
            longestWait = std::max(longestWait, std::chrono::duration<double>(Clock::now() - began).count());
        }
        sweeping.join();
        state.counters["longest write wait ms"] = longestWait * 1000;
    }
}

// The body backfill's query for work over a mailbox of 100,000 messages: none held whole (a long backlog), or
// all of them (no work left, every message looked at).
void MessagesLackingBytes(benchmark::State& state) {
    Mailbox mailbox;
    mailbox.fill(mailboxSize, state.range(0) ? "full" : "headers");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runAwaitable(mailbox.store.messagesLackingBytes(mailbox.account, std::nullopt, 32)));
}

BENCHMARK(StoreArrivingMessages)
    ->Arg(arrivingCount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Flushed file by file and not flushed, three runs each.
void flushedOrNot(benchmark::internal::Benchmark* registered) {
    registered->ArgName("flushed")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
}
BENCHMARK(WriteHeaderBlocksPlainly)->Apply(flushedOrNot);
BENCHMARK(StoreWholeMessages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WriteWholeMessagesPlainly)->Apply(flushedOrNot);
BENCHMARK(ObservedChangeReachesTenLists)
    ->ArgName("smallFolder")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
BENCHMARK(SweepAtStartBesideWrites)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(MessagesLackingBytes)
    ->ArgName("allWhole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
