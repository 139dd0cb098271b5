/*
 * Opens a connection in stages: the token host check, the credential, the pipeline's open, the
 * sign-in, then a second query of capabilities. The credential is fetched before anything is
 * opened, so its failure leaves nothing to close. From the sign-in on, a failure is caught, the
 * connection is shut down and the same error goes on to the caller.
 */
#include "TolmoIMAP/Connection/IMAPConnector.h"

#include "TolmoCommon/Log.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoIMAP/Connection/IMAPSignIn.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoShared/ASCIICase.h"

namespace tolmo::imap {

namespace asio = boost::asio;

namespace {

const Log logger{"IMAPConnector"};

} // namespace

const std::set<std::string>& IMAPConnector::googleTokenHosts() {
    static const std::set<std::string> hosts{"imap.gmail.com"};
    return hosts;
}

asio::awaitable<IMAPConnector::Connection> IMAPConnector::open() const {
    co_return co_await open([](ConnectStep) {});
}

asio::awaitable<IMAPConnector::Connection>
IMAPConnector::open(std::function<void(ConnectStep)> progress) const {
    // tokenHosts must hold lower-case names: only the configured host is lowered, so
    // "IMAP.Gmail.com" matches "imap.gmail.com".
    const bool mayHaveToken = tokenHosts.contains(ASCIICase::lowercased(host));
    if (credentialIsAccessToken && !mayHaveToken)
        throw IMAPSessionError::tokenHostRefused(host);
    auto credential = co_await this->credential();
    if (std::holds_alternative<OAuthCredential>(credential) && !mayHaveToken)
        throw IMAPSessionError::tokenHostRefused(host);

    progress(ConnectStep::connecting);
    auto opened = co_await pipeline.open(host, port, security);
    // Kept for use after the handler, since C++ allows no co_await inside a catch block and
    // close() has to be awaited.
    std::exception_ptr failure;
    try {
        progress(ConnectStep::authenticating);
        co_await IMAPSignIn::signIn(*opened.connection, std::move(credential),
                                    std::move(opened.capabilities));
        // What the server announced before sign-in is not kept.
        auto capabilities = co_await IMAPSession::capabilities(*opened.connection);
        logger.info({"opened an IMAP connection to ", logPublic(host)});
        co_return Connection{opened.connection, host, std::move(capabilities), pipeline.clock()};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isCancellation(failure))
        co_await opened.connection->close();
    opened.connection.reset(); // a cancelled open drops it: the destructor closes the channel
    std::rethrow_exception(failure);
}

} // namespace tolmo::imap
