#pragma once

// Signs a secured connection in: XOAUTH2 for an OAuth credential; PLAIN for a password when the server
// announces AUTH=PLAIN, LOGIN otherwise unless LOGINDISABLED. The SASL response travels on the AUTHENTICATE
// line when the server announces SASL-IR, at its first challenge otherwise. No secret reaches an error
// text: a server that echoes what it refuses has the credential cut out of its words.

#include "TolmoIMAP/Connection/IMAPClientConnection.h"
#include "TolmoShared/MailValues.h"

#include <boost/asio/awaitable.hpp>
#include <set>
#include <string>

namespace tolmo::imap::IMAPSignIn {

// `capabilities` are those announced before sign-in, upper-cased. Fails with
// IMAPSessionError::signInRefused or loginDisabled; a lost connection or a cancellation passes through.
boost::asio::awaitable<void> signIn(IMAPClientConnection& connection, MailCredential credential,
                                    std::set<std::string> capabilities);

} // namespace tolmo::imap::IMAPSignIn
