#pragma once

// The three account passes both mail sync benchmarks measure over a mailbox of 20,000 messages: the first
// pass until every header is stored and the first list page can be read, a pass with nothing changed, and
// one after 1,000 flags changed on the server. `make()` gives a fresh account with a store of its own
// whose `pass()` syncs it, `firstPage()` reads the first page of the big folder's list as the message list
// does, and `changeFlags(seen)` sets or clears \Seen of every seventh message on the server (false when
// that failed).

#include "TolmoTestSupport/BenchmarkSize.h"

#include <benchmark/benchmark.h>

namespace tolmo::bench {

inline const int mailboxSize = tolmo::testing::benchmarkSize(20'000);
inline const int flagsChanged = tolmo::testing::benchmarkSize(1'000);

template <class Make> void measureFirstPass(benchmark::State& state, Make make) {
    for (auto _ : state) {
        state.PauseTiming();
        auto account = make();
        state.ResumeTiming();
        account->pass();
        auto shown = account->firstPage();
        state.PauseTiming();
        if (shown != 50)
            state.SkipWithError("the first page is not full");
        account.reset();
        state.ResumeTiming();
    }
}

template <class Make> void measureUnchangedPass(benchmark::State& state, Make make) {
    auto account = make();
    account->pass();
    account->pass();
    for (auto _ : state)
        account->pass();
}

template <class Make> void measureFlagPass(benchmark::State& state, Make make) {
    auto account = make();
    account->pass();
    account->pass();
    bool seen = false;
    for (auto _ : state) {
        state.PauseTiming();
        seen = !seen;
        if (!account->changeFlags(seen))
            state.SkipWithError("the flags did not change on the server");
        state.ResumeTiming();
        account->pass();
    }
}

} // namespace tolmo::bench
