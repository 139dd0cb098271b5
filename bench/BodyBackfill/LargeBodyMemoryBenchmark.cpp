// What one large message costs in memory: a message of 50 MB (a short text and a base64 attachment) in a
// folder of the local Dovecot over TLS (scripts/dovecot-test-server), its header block stored by a first
// sync, then its whole body fetched and stored, by the backfill and by the reading pane's fetch. The counter
// is the process's peak resident size during that fetch above its resident size just before it. One iteration
// per run: freed memory the allocator keeps would hide the peak of a second one.

#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoMailEngineTests/DovecotEngineAccount.h"
#include "TolmoMailEngineTests/UnpausedClock.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace tolmo::testing {
namespace {

std::size_t messageBytes() {
    return std::getenv("TOLMO_BENCH_SMOKE") ? 2 * 1024 * 1024 : 50 * 1024 * 1024;
}

imap::Bytes largeMessage(std::size_t size) {
    std::string text = "From: Ann <ann@example.com>\r\nTo: Bob <bob@example.com>\r\nSubject: The scans\r\n"
                       "Date: Thu, 6 Mar 2025 12:00:00 +0000\r\nMessage-ID: <scans@example.com>\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"cut\"\r\n\r\n"
                       "--cut\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe scans you asked for.\r\n"
                       "--cut\r\nContent-Type: application/pdf; name=\"scans.pdf\"\r\n"
                       "Content-Disposition: attachment; filename=\"scans.pdf\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\n";
    text.reserve(size + 100);
    const std::string line =
        "JVBERi0xLjcKJeLjz9MKMSAwIG9iago8PC9UeXBlL0NhdGFsb2cvUGFnZXMgMiAwIFI+PgplbmRvYmoK\r\n";
    while (text.size() < size)
        text += line;
    text += "--cut--\r\n";
    return imap::bytesOf(text);
}

// Fills "Projects" once per process with the one message.
void fillFolderOnce() {
    static const bool filled = [] {
        DovecotEngineAccount account;
        auto append = [](imap::MailServerWriter& writer) -> boost::asio::awaitable<void> {
            auto appending =
                writer.append(largeMessage(messageBytes()), "Projects", {}, std::chrono::system_clock::now());
            co_await std::move(appending);
        };
        account.run(account.server->withWriter("Projects", append));
        return true;
    }();
    (void)filled;
}

std::int64_t statusField(const char* name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name))
            return std::stoll(line.substr(std::string_view(name).size())) * 1024;
    return -1;
}

// The resident size now, with the allocator's free memory given back, and the peak made to start from it.
std::int64_t settledResidentBytes() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusField("VmRSS:");
}

template <typename Fetch> void peakOfOneFetch(benchmark::State& state, Fetch fetch) {
    if (imap::test::gmailLikeDovecotPort() == 0) {
        state.SkipWithError("scripts/dovecot-test-server did not start");
        return;
    }
    fillFolderOnce();
    for (auto _ : state) {
        auto account = std::make_unique<DovecotEngineAccount>();
        account->run(account->engine->sync(account->account));
        const std::int64_t idle = settledResidentBytes();
        fetch(*account);
        const std::int64_t peak = statusField("VmHWM:");
        const auto lacking =
            account->run(account->store.messagesLackingBytes(*account->account.id, std::nullopt, 1));
        if (!lacking.empty())
            state.SkipWithError("the message was left without its bytes");
        state.counters["peak MB above idle"] = double(peak - idle) / 1e6;
        state.counters["message MB"] = double(messageBytes()) / 1e6;
    }
}

void backfillOfALargeMessage(benchmark::State& state) {
    peakOfOneFetch(state, [](DovecotEngineAccount& account) {
        UnpausedClock clock;
        const BodyBackfill backfill(account.store, account.engine, account.depth, clock);
        account.run(backfill.run(account.account));
    });
}
BENCHMARK(backfillOfALargeMessage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The reading pane's road: the bytes are handed back once stored.
void readingALargeMessage(benchmark::State& state) {
    peakOfOneFetch(state, [&state](DovecotEngineAccount& account) {
        const auto lacking =
            account.run(account.store.messagesLackingBytes(*account.account.id, std::nullopt, 1));
        if (lacking.empty())
            return;
        const auto folder = account.run(account.store.folder(lacking.front().placement.folderID));
        const auto bytes = account.run(account.engine->fetchBody(lacking.front(), *folder, account.account));
        if (!bytes || bytes->size() < messageBytes())
            state.SkipWithError("the message did not come back whole");
    });
}
BENCHMARK(readingALargeMessage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace tolmo::testing
