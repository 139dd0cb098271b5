/*
 * Turns the exception that ended a sync or an inbox watch into text for the user. Both functions
 * rethrow the pointer inside a try block and let the catch clauses sort it by type, so the pointer
 * must not be null. message() mostly puts a lead-in before the error's own text, while
 * watchReason() picks from a few fixed reasons.
 */
#include "TolmoMail/Engine/SyncFailure.h"

#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoIMAP/Connection/IMAPErrors.h"
#include "TolmoPlatform/Cancellation.h"
#include "TolmoPlatform/HTTPTransportError.h"

namespace tolmo::SyncFailure {

using imap::IMAPSessionError;

// Token and access errors bring a full sentence of their own, so they get no lead-in. The last
// clause catches what has no text to show, so nothing thrown by the rethrow escapes.
std::string message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TokenError& token) {
        return token.userMessage();
    } catch (const AccessError& access) {
        return access.userMessage();
    } catch (const IMAPSessionError& session) {
        if (session.kind() == IMAPSessionError::Kind::signInRefused)
            return "The mail server refused the sign-in.";
        return "Could not get new mail: " + session.userMessage();
    } catch (const HTTPTransportError& transport) {
        if (transport.kind() == HTTPTransportError::Kind::notConnected)
            return "Could not get new mail: no internet connection.";
        return "Could not get new mail: " + transport.userMessage();
    } catch (const std::exception& other) {
        return std::string("Could not get new mail: ") + other.what();
    } catch (const CancellationError& cancellation) {
        return std::string("Could not get new mail: ") + cancellation.what();
    } catch (...) {
        return "Could not get new mail: an unknown error occurred.";
    }
}

// A refused token or denied access counts as a refused sign-in. An IMAP session error is settled
// by its kind alone and does not reach isConnectionLoss().
std::string watchReason(const std::exception_ptr& error) {
    const std::string refused = "the mail server refused the sign-in.";
    const std::string lost = "the connection to the server was lost.";
    const std::string ended = "the server ended the watch.";
    try {
        std::rethrow_exception(error);
    } catch (const IMAPSessionError& session) {
        if (session.kind() == IMAPSessionError::Kind::signInRefused)
            return refused;
        return session.kind() == IMAPSessionError::Kind::idleUnavailable ? "the server offers no IDLE."
                                                                         : ended;
    } catch (const TokenError&) {
        return refused;
    } catch (const AccessError&) {
        return refused;
    } catch (const HTTPTransportError&) {
        return lost;
    } catch (...) {
    }
    // Reached only through the empty catch-all above, for types that no earlier clause names.
    return imap::isConnectionLoss(error) ? lost : ended;
}

} // namespace tolmo::SyncFailure
