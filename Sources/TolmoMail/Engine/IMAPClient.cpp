/*
 * Fits the IMAP library to the interfaces the mail engine works with, as two factories. `servers`
 * settles the TLS trust once and returns a function that builds a server from an account and a
 * credential. `watches` returns a maker that wraps an IDLE session as a `FolderWatch`. Control
 * goes down through the wrapper's start and stop; reports come back up through `reportOf`,
 * translated into the engine's own type.
 */
#include "TolmoMail/Engine/IMAPClient.h"

#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoIMAP/Server/IMAPIdleSession.h"
#include "TolmoIMAP/Server/IMAPMailServer.h"
#include "TolmoShared/Overloaded.h"
#include "TolmoTransport/TLSClient.h"

#include <limits>

namespace tolmo::IMAPClient {

namespace asio = boost::asio;

namespace {

// A stored port outside the TCP range names no server; port 0 fails the connection with its reason.
std::uint16_t portOf(const AccountRecord& account) {
    // Checked before the cast, which would wrap: 65537 would turn into port 1.
    if (account.imapPort <= 0 || account.imapPort > std::numeric_limits<std::uint16_t>::max())
        return 0;
    return static_cast<std::uint16_t>(account.imapPort);
}

IdleReport reportOf(const imap::IdleReport& report) {
    // The visitor has no catch-all, so a new kind of report in the library has to be mapped here
    // before this compiles.
    return std::visit(Overloaded{
                          [](const imap::IdleReport::Ended& ended) { return IdleReport::ended(ended.error); },
                          [](const imap::IdleReport::Watching&) { return IdleReport::watching(); },
                          [](const imap::IdleReport::Moved&) { return IdleReport::moved(); },
                      },
                      report.kind);
}

class SessionWatch final : public FolderWatch {
public:
    explicit SessionWatch(std::shared_ptr<imap::IMAPIdleSession> session) : session_(std::move(session)) {}

    void start() override { session_->start(); }
    asio::awaitable<bool> stop() override { return session_->stop(); }

private:
    std::shared_ptr<imap::IMAPIdleSession> session_;
};

} // namespace

ServerTrust ServerTrust::system() {
    return ServerTrust{{}, imap::IMAPConnector::googleTokenHosts()};
}

MailServers::MakeSignedIn servers(const ServerTrust& trust, std::shared_ptr<Clock> clock) {
    // Built here and not per account, so an unreadable trust file fails in this call, not at the
    // first connection.
    const TLSClient tls =
        trust.trustAnchors.empty() ? TLSClient::system() : TLSClient::trusting(trust.trustAnchors);
    // Everything is captured by value, because the returned function outlives the reference
    // `trust`.
    return [tls, tokenHosts = trust.tokenHosts, clock](const AccountRecord& account,
                                                       MailServers::Credential credential) {
        imap::IMAPConnector connector{account.imapHost,
                                      portOf(account),
                                      account.imapSecurity,
                                      std::move(credential),
                                      imap::IMAPPipeline(ChannelOpener::network(), tls, clock),
                                      tokenHosts,
                                      true};
        return std::make_shared<imap::IMAPMailServer>(std::move(connector), clock);
    };
}

FolderWatch::Maker watches(asio::any_io_executor executor) {
    return [executor](std::string path, FolderWatch::OpenChannel open, Clock& clock,
                      FolderWatch::Report report) {
        // Borrowed, not owned: the library's clock outlives its watches.
        std::shared_ptr<Clock> borrowed(std::shared_ptr<Clock>(), &clock);
        // Awaits the engine's handler, so the session's own report is not finished until the
        // handler is.
        imap::IMAPIdleSession::Report forward = [report](imap::IdleReport received) -> asio::awaitable<void> {
            co_await report(reportOf(received));
        };
        return std::make_shared<SessionWatch>(imap::IMAPIdleSession::make(
            std::move(path), std::move(open), std::move(borrowed), std::move(forward), executor));
    };
}

} // namespace tolmo::IMAPClient
