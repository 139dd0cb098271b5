// A message delivered to a watched inbox of a local Dovecot over TLS (scripts/dovecot-test-server), by
// another connection as another client would: the time from the end of the delivery until its row is
// observable in the store, through the IDLE watch, the coordinator and the folder's sync. The server's own
// share, until the IDLE ends, is what bench/IMAPMailServer's idleArrival measures alone.

#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoMail/Engine/MailIdleCoordinator.h"
#include "TolmoMailEngineTests/DovecotEngineAccount.h"
#include "TolmoPlatform/SystemClock.h"

#include <benchmark/benchmark.h>

namespace tolmo::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

void idleArrivalInTheStore(benchmark::State& state) {
    if (imap::test::gmailLikeDovecotPort() == 0) {
        state.SkipWithError("scripts/dovecot-test-server did not start");
        return;
    }
    DovecotEngineAccount account;
    std::shared_ptr<imap::IMAPMailServer> deliverer = imap::test::gmailLikeMailServer();
    SystemClock clock;
    auto health = std::make_shared<AccountHealth>(account.context.get_executor());
    auto coordinator = std::make_shared<MailIdleCoordinator>(
        account.context.get_executor(), account.store,
        [&account](const AccountRecord&) { return account.server; }, health, clock,
        [engine = account.engine](std::int64_t folderID, SyncSkipping skipping) {
            return engine->syncFolder(folderID, skipping);
        },
        IMAPClient::watches(account.context.get_executor()));
    account.run(account.engine->sync(account.account));
    const std::int64_t inbox = account.folderID("INBOX");
    const std::int64_t accountID = *account.account.id;

    // Until the inbox is watched.
    account.run([&]() -> asio::awaitable<void> {
        co_await coordinator->apply();
        for (int round = 0; round < 1000; ++round) {
            const auto status = co_await health->status(accountID);
            if (status.watch == AccountWatch::watching())
                co_return;
            co_await clock.sleep(10ms);
        }
    }());

    int delivered = 0;
    for (auto _ : state) {
        std::chrono::steady_clock::duration latency{};
        account.run([&]() -> asio::awaitable<void> {
            auto rows = account.store.observeMessages(inbox, 100000);
            const auto before = co_await rows.next();
            const std::size_t held = before ? before->size() : 0;
            co_await clock.sleep(100ms); // the watch is back in IDLE after the last arrival's sync
            auto delivery = imap::test::appendPlainMessages(*deliverer, "INBOX", 1, 100000 + delivered++);
            co_await std::move(delivery);
            const auto deliveredAt = std::chrono::steady_clock::now();
            for (;;) {
                const auto page = co_await rows.next();
                if (!page || page->size() > held)
                    break;
            }
            latency = std::chrono::steady_clock::now() - deliveredAt;
        }());
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
    account.run([&]() -> asio::awaitable<void> {
        co_await coordinator->stopAll();
        co_await deliverer->close();
    }());
}
BENCHMARK(idleArrivalInTheStore)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace
} // namespace tolmo::testing
