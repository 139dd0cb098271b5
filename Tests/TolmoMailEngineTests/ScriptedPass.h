#pragma once

// Passes of the sync engine over the real IMAP client against a scripted server, for the shapes of answer a
// real server of the test suite does not give.

#include "EngineFixture.h"
#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoIMAPTests/Connection/ScriptedIMAPServer.h"
#include "TolmoMail/Engine/MailSyncEngine.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoPlatform/Task.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <functional>
#include <string>
#include <vector>

namespace tolmo::testing {

using Lines = std::vector<std::string>;

inline Lines joined(Lines first, const Lines& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Bytes as an "S|" line writes them: CR and LF as escapes.
inline std::string escaped(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

struct ScriptedPassTest : EngineFixture {
    std::int64_t accountID = addAccount();
    std::shared_ptr<imap::IMAPMailServer> server;
    std::shared_ptr<MailSyncEngine> engine = std::make_shared<MailSyncEngine>(
        context.get_executor(), store, [this](const AccountRecord&) { return server; }, depth,
        [this] { return now; });

    // One pass against a server playing `script`; what the server saw. The pass's failure, when it had
    // one, in `failed`.
    Lines passAgainst(Lines script, std::exception_ptr* failed = nullptr) {
        auto stored = account(accountID);
        return playing(
            std::move(script), [&]() { return engine->sync(stored); }, failed);
    }

    // The engine's `work` against a server playing `script`, the server closed after it; what the server saw,
    // and the work's failure, when it had one, in `failed`.
    Lines playing(Lines script, const std::function<boost::asio::awaitable<void>()>& work,
                  std::exception_ptr* failed = nullptr) {
        imap::test::ScriptedIMAPServer scripted(context.get_executor(), std::move(script));
        auto clock = std::make_shared<SystemClock>();
        const MailCredential password = PasswordCredential{"me", "pw"};
        server = std::make_shared<imap::IMAPMailServer>(
            imap::IMAPConnector{
                "127.0.0.1", scripted.port(), TransportSecurity::tls,
                [password]() -> boost::asio::awaitable<MailCredential> { co_return password; },
                imap::IMAPPipeline(ChannelOpener::network(),
                                   TLSClient::trusting(TestCertificates::shared().authority), clock)},
            clock);
        runBlocking(context, [&]() -> boost::asio::awaitable<void> {
            auto serving = Task<void>::start(context.get_executor(), [&]() { return scripted.serve(); });
            auto working = work();
            try {
                co_await std::move(working);
            } catch (...) {
                if (!failed)
                    throw;
                *failed = std::current_exception();
            }
            co_await server->close();
            co_await serving.value();
        });
        return scripted.transcript;
    }
    std::int64_t folderID(const std::string& path) { return *folderAt(accountID, path)->id; }
};

} // namespace tolmo::testing
