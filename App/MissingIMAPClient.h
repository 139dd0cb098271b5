#pragma once

// Stand-ins for the IMAP client's mail server and IDLE watch, which this build does not contain yet: every
// lending, IDLE channel and watch fails at once with a session error, so an account shows why it is not
// synced and nothing connects anywhere. They are replaced by the real server and watch where they are made.

#include "TolmoMail/Engine/FolderWatch.h"
#include "TolmoMail/Engine/MailServers.h"

#include <boost/asio/any_io_executor.hpp>

namespace tolmo::MissingIMAPClient {

MailServers::MakeSignedIn servers();
FolderWatch::Maker watches(boost::asio::any_io_executor executor);

} // namespace tolmo::MissingIMAPClient
