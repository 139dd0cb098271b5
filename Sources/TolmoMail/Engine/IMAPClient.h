#pragma once

// The IMAP client as the mail library takes it: the server of an account's host, port and security, and
// the IDLE watch of one folder as an IDLE session of its own.

#include "TolmoMail/Engine/FolderWatch.h"
#include "TolmoMail/Engine/MailServers.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/any_io_executor.hpp>
#include <memory>

namespace tolmo::IMAPClient {

MailServers::MakeSignedIn servers(std::shared_ptr<Clock> clock);
// Each watch's loop runs on `executor`; the clock handed to the maker must outlive the watch.
FolderWatch::Maker watches(boost::asio::any_io_executor executor);

} // namespace tolmo::IMAPClient
