#pragma once

// The IMAP client as the mail library takes it: the server of an account's host, port and security, and
// the IDLE watch of one folder as an IDLE session of its own.

#include "TolmoMail/Engine/FolderWatch.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/any_io_executor.hpp>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace tolmo::IMAPClient {

// Whom the servers' connections trust and where an access token may go. The application takes the
// system's trust store and Google's IMAP host; only a test harness names its own.
struct ServerTrust {
    std::filesystem::path trustAnchors; // a PEM file; empty: the system's trust store
    std::set<std::string> tokenHosts;

    static ServerTrust system();
};

// The servers sign in with the access tokens that `credential` gives (MailServers::oauth): an account
// whose host may not have one is refused before a token is asked for. Throws boost::system::system_error
// when the trust anchors cannot be read.
MailServers::MakeSignedIn servers(const ServerTrust& trust, std::shared_ptr<Clock> clock);
// Each watch's loop runs on `executor`; the clock handed to the maker must outlive the watch.
FolderWatch::Maker watches(boost::asio::any_io_executor executor);

} // namespace tolmo::IMAPClient
