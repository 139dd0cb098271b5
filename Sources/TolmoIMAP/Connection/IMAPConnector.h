#pragma once

// One account's maker of signed-in connections: the credential, a connection opened and secured by the
// pipeline, the sign-in, and the capabilities asked for again, since a server may announce more once it
// knows who is there. An OAuth token is only ever sent to the hosts that may receive it; an account whose
// stored host is another fails before anything is opened, and before any token is asked for when the
// credential is known to be one.

#include "TolmoIMAP/Connection/IMAPPipeline.h"
#include "TolmoShared/MailValues.h"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace tolmo::imap {

struct IMAPConnector {
    // What the connector hands out: a connection ready for commands, and what the holder keeps of it.
    struct Connection {
        std::shared_ptr<IMAPClientConnection> connection;
        std::string host;
        std::set<std::string> capabilities; // announced after sign-in, upper-cased
        std::shared_ptr<Clock> clock;
    };

    using CredentialSource = std::function<boost::asio::awaitable<MailCredential>()>;

    // Google's IMAP host: the one host an OAuth token of an account goes to.
    static const std::set<std::string>& googleTokenHosts();

    std::string host;
    std::uint16_t port = 993;
    TransportSecurity security = TransportSecurity::tls;
    CredentialSource credential; // called once for every connection, just before it is opened
    IMAPPipeline pipeline;
    std::set<std::string> tokenHosts = googleTokenHosts(); // tests name their own server here
    // The credential is an access token: a host outside tokenHosts is refused without asking for it, so no
    // token is fetched or refreshed for a server that may not have it.
    bool credentialIsAccessToken = false;

    // Fails with the credential's error, the pipeline's, IMAPSessionError::signInRefused, loginDisabled
    // or tokenHostRefused, or the connection's failure; a connection opened is closed before it fails.
    boost::asio::awaitable<Connection> open(std::function<void(ConnectStep)> progress) const;
    boost::asio::awaitable<Connection> open() const;
};

} // namespace tolmo::imap
