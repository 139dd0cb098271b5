#pragma once

// The two error types of the IMAP client. IMAPConnectionFailure means the connection itself is lost (the
// mail engine retries on another); IMAPSessionError is a refusal, a missing answer or a missing capability.
// Each gives the user a fixed sentence; the text it carries is for the log only.

#include "TolmoIMAP/Response.h"
#include "TolmoShared/Error.h"

#include <exception>
#include <string>

namespace tolmo::imap {

class IMAPConnectionFailure : public Error {
public:
    enum class Kind { unreachable, broken, closed, timedOut };

    static IMAPConnectionFailure unreachable(std::string text);
    static IMAPConnectionFailure broken(std::string text);
    static IMAPConnectionFailure closed();
    static IMAPConnectionFailure timedOut();

    Kind kind() const { return kind_; }
    // The opening or network error's description, for unreachable and broken; empty otherwise.
    const std::string& text() const { return text_; }
    // As the log shows it: the case name, with the text quoted for unreachable and broken.
    std::string logForm() const;

    std::string typeName() const override { return "IMAPClientConnection.Failure"; }
    friend bool operator==(const IMAPConnectionFailure& a, const IMAPConnectionFailure& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    IMAPConnectionFailure(Kind kind, std::string text);

    Kind kind_;
    std::string text_;
};

class IMAPSessionError : public Error {
public:
    enum class Kind {
        signInRefused,
        commandFailed,
        greetingRefused,
        missingUIDValidity,
        idleUnavailable,
        closed,
        startTLSUnavailable,
        loginDisabled,
        tokenHostRefused,
    };

    // The server's refusal text, or a mechanism name the codec does not take.
    static IMAPSessionError signInRefused(std::string text);
    // The tagged status as text ("NO [CODE] text"), or what came unasked before TLS.
    static IMAPSessionError commandFailed(std::string text);
    // The greeting's text (errorText below).
    static IMAPSessionError greetingRefused(std::string text);
    static IMAPSessionError missingUIDValidity();
    static IMAPSessionError idleUnavailable();
    static IMAPSessionError closed();
    static IMAPSessionError startTLSUnavailable();
    static IMAPSessionError loginDisabled();
    // An OAuth token is only ever sent to the hosts that issued it.
    static IMAPSessionError tokenHostRefused(std::string host);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

    std::string typeName() const override { return "IMAPMailServer.SessionError"; }
    friend bool operator==(const IMAPSessionError& a, const IMAPSessionError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    IMAPSessionError(Kind kind, std::string userText, std::string text = {});

    Kind kind_;
    std::string text_;
};

// True exactly for an IMAPConnectionFailure of any kind: false for every session error (closed included),
// for a cancellation and for any other error.
bool isConnectionLoss(const std::exception_ptr& error) noexcept;

// The text a server response gives an error: the human-readable text of a status response, without its
// code; a short description of any other response.
std::string errorText(const Response& response);

// A tagged status as a refusal's text: the status word, the response code when there is one, the text.
std::string statusText(const TaggedResponse& response);

} // namespace tolmo::imap
