// Account passes over a mailbox of 20,000 messages with header blocks of the size real mail carries: the
// first pass until every header is stored and the first list page can be read, a pass with nothing changed,
// and one after 1,000 flags changed on the server. The server is held in memory, so the figures are the
// engine's and the store's share of a pass, without the network.
#include "TolmoCommon/SettingsStore.h"
#include "TolmoIMAP/Server/InMemoryMailServer.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoStore/Schema/MailDatabase.h"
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

constexpr int mailboxSize = 20'000;
constexpr int flagsChanged = 1'000;

// About 2.5 KB, as a message that went through a few relays and carries a signature.
std::string headerOf(int i) {
    const std::string n = std::to_string(i);
    std::string text;
    for (int hop = 0; hop < 4; ++hop)
        text += "Received: from relay" + std::to_string(hop) + ".example.net (relay" + std::to_string(hop) +
                ".example.net [192.0.2." + std::to_string(hop + 10) +
                "])\r\n\tby mx.example.org with ESMTPS id " + n +
                "abcdef\r\n\tfor <me@x.org>; Mon, 2 Mar 2026 "
                "10:00:00 +0000\r\n";
    text +=
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.net; s=s1;\r\n\th=from:to:subject:"
        "date:message-id; bh=" +
        std::string(44, 'b') + ";\r\n\tb=" + std::string(344, 'S') + "\r\n";
    text += "From: Ann Example <ann@example.net>\r\nTo: Me <me@x.org>, Bob <bob@example.org>\r\n"
            "Subject: Quarterly numbers, part " +
            n +
            "\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\n"
            "Message-ID: <" +
            n +
            ".quarterly@example.net>\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/alternative; boundary=\"b" +
            n +
            "\"\r\n"
            "List-Unsubscribe: <https://example.net/unsubscribe/" +
            std::string(64, 'u') + ">\r\n\r\n";
    return text;
}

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
            std::string text = headerOf(i) + "--b" + std::to_string(i) + "--\r\n";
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
};

void firstPass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto account = std::make_unique<Account>();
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

void unchangedPass(benchmark::State& state) {
    Account account;
    account.pass();
    account.pass();
    for (auto _ : state)
        account.pass();
}

void flagPass(benchmark::State& state) {
    Account account;
    account.pass();
    account.pass();
    bool seen = false;
    for (auto _ : state) {
        state.PauseTiming();
        seen = !seen;
        for (int uid = 1; uid <= flagsChanged; ++uid)
            account.server->setFlags("INBOX", uid * 7, {.isSeen = seen});
        state.ResumeTiming();
        account.pass();
    }
}

BENCHMARK(firstPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(unchangedPass)->Unit(benchmark::kMillisecond);
BENCHMARK(flagPass)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
