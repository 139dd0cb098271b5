// The body backfill of one account against a local Dovecot over TLS (scripts/dovecot-test-server): after a
// first sync has stored the header blocks of a folder of 200 messages of about 20 KB, how many whole
// messages a second the backfill fetches and stores, with its pauses between messages taken out, so the
// figure is the store query, the fetch and the store write of each turn.

#include "TolmoMail/Engine/BodyBackfill.h"
#include "TolmoMailEngineTests/DovecotEngineAccount.h"
#include "TolmoMailEngineTests/UnpausedClock.h"

#include <benchmark/benchmark.h>

namespace tolmo::testing {
namespace {

constexpr int folderSize = 200;
constexpr std::size_t bodySize = 20 * 1024;

// Fills "Projects" once per process.
void fillFolderOnce() {
    static const bool filled = [] {
        DovecotEngineAccount account;
        account.run(imap::test::appendPlainMessages(*account.server, "Projects", folderSize, 0, bodySize));
        return true;
    }();
    (void)filled;
}

void backfillOfAFolder(benchmark::State& state) {
    if (imap::test::gmailLikeDovecotPort() == 0) {
        state.SkipWithError("scripts/dovecot-test-server did not start");
        return;
    }
    fillFolderOnce();
    std::int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto account = std::make_unique<DovecotEngineAccount>();
        account->run(account->engine->sync(account->account));
        {
            // Gone before the account's loop, since it holds the account's engine.
            UnpausedClock clock;
            const BodyBackfill backfill(account->store, account->engine, account->depth, clock);
            state.ResumeTiming();
            account->run(backfill.run(account->account));
            state.PauseTiming();
        }
        const auto lacking =
            account->run(account->store.messagesLackingBytes(*account->account.id, std::nullopt, 1));
        if (!lacking.empty())
            state.SkipWithError("a message was left without its bytes");
        fetched += folderSize;
        account.reset();
        state.ResumeTiming();
    }
    state.counters["messages/s"] = benchmark::Counter(double(fetched), benchmark::Counter::kIsRate);
}
BENCHMARK(backfillOfAFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace tolmo::testing
