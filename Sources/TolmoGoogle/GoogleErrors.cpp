/*
 * Builds the sentence each Google error shows and stores the details that callers can inspect.
 * Static factories fix the kind and pass it to a private constructor, which composes the sentence
 * for the base class before filling its own members. Kinds that have no status or text of their
 * own are given 0 and an empty string, so kind() is what tells them apart.
 */
#include "TolmoGoogle/GoogleErrors.h"

namespace tolmo {

// The base class is initialised first, so the sentence has copied the address before it is moved
// into the member.
TokenError::TokenError(std::string address)
    : Error("Google no longer accepts the saved sign-in for " + address +
            ". Add the account again to sign in."),
      address_(std::move(address)) {}

TokenError TokenError::signInRequired(std::string address) {
    return TokenError(std::move(address));
}

AccessError::AccessError()
    : Error("The Google client file is missing. Add the account again to choose it.") {}

// Takes a finished sentence; the derived class picks the wording, while status and message are
// kept separately.
ServiceFailure::ServiceFailure(const std::string& sentence, int status, std::string message)
    : Error(sentence), status_(status), message_(std::move(message)) {}

// With "Google Tasks", 503 and an empty message this gives "Google Tasks answered with status
// 503."; with the message "Backend Error" it gives "Google Tasks said: Backend Error", and the
// status is left out.
std::string ServiceFailure::sentence(const std::string& service, int status, const std::string& message) {
    if (!message.empty())
        return service + " said: " + message;
    return service + " answered with status " + std::to_string(status) + ".";
}

std::string ServiceFailure::endlessSentence(const std::string& service) {
    return service + " sent more pages than tolmo reads.";
}

namespace {

// A free function, since the sentence is needed before the error object exists. The switch covers
// each Kind; the return after it is reached only by a value outside the enumerators.
std::string calendarDescription(CalendarError::Kind kind, int status, const std::string& message) {
    switch (kind) {
    case CalendarError::Kind::failed:
        return ServiceFailure::sentence("Google Calendar", status, message);
    case CalendarError::Kind::syncTokenExpired:
        return "Google asked for the calendar to be read afresh.";
    case CalendarError::Kind::endlessListing:
        return ServiceFailure::endlessSentence("Google Calendar");
    }
    return {};
}

} // namespace

// The message is copied, not moved, into the base: the same call also reads it for the sentence,
// and the order in which arguments are evaluated is not fixed.
CalendarError::CalendarError(Kind kind, int status, std::string message)
    : ServiceFailure(calendarDescription(kind, status, message), status, message), kind_(kind) {}

CalendarError CalendarError::failed(int status, std::string message) {
    return CalendarError(Kind::failed, status, std::move(message));
}

// The status stored is 0, not the 410 that leads here, so test kind() rather than status().
CalendarError CalendarError::syncTokenExpired() {
    return CalendarError(Kind::syncTokenExpired, 0, "");
}

CalendarError CalendarError::endlessListing() {
    return CalendarError(Kind::endlessListing, 0, "");
}

// Each kind except failed gets the endless-listing sentence, so a new kind needs its own branch
// here. As in CalendarError, the message is read twice in one call and therefore copied.
TasksError::TasksError(Kind kind, int status, std::string message)
    : ServiceFailure(kind == Kind::failed ? sentence("Google Tasks", status, message)
                                          : endlessSentence("Google Tasks"),
                     status, message),
      kind_(kind) {}

TasksError TasksError::failed(int status, std::string message) {
    return TasksError(Kind::failed, status, std::move(message));
}

TasksError TasksError::endlessListing() {
    return TasksError(Kind::endlessListing, 0, "");
}

// For grantRefused the sentence ignores status and message. The message is moved only after the
// base has used it.
ExchangeError::ExchangeError(Kind kind, int status, std::string message)
    : Error(kind == Kind::grantRefused ? std::string("Google refused the saved sign-in.")
                                       : ServiceFailure::sentence("Google's sign-in", status, message)),
      kind_(kind), status_(status), message_(std::move(message)) {}

ExchangeError ExchangeError::failed(int status, std::string message) {
    return ExchangeError(Kind::failed, status, std::move(message));
}

ExchangeError ExchangeError::grantRefused() {
    return ExchangeError(Kind::grantRefused, 0, "");
}

namespace {

// Only foreignEndpoint uses the host, and notADesktopClient uses neither text. For example,
// missingField with "client_id" gives: The Google client file lacks a usable "client_id".
std::string clientReadDescription(ClientReadError::Kind kind, const std::string& field,
                                  const std::string& host) {
    switch (kind) {
    case ClientReadError::Kind::missingField:
        return "The Google client file lacks a usable \"" + field + "\".";
    case ClientReadError::Kind::notADesktopClient:
        return "The file is not a Google desktop client file.";
    case ClientReadError::Kind::foreignEndpoint:
        return "The Google client file sends its \"" + field + "\" to " + host +
               ", which is not Google's, so it is not used: sign-ins and tokens go to Google only.";
    }
    return {};
}

} // namespace

// Both texts are read for the sentence first, then moved into the members.
ClientReadError::ClientReadError(Kind kind, std::string field, std::string host)
    : Error(clientReadDescription(kind, field, host)), kind_(kind), field_(std::move(field)),
      host_(std::move(host)) {}

ClientReadError ClientReadError::foreignEndpoint(std::string key, std::string host) {
    return ClientReadError(Kind::foreignEndpoint, std::move(key), std::move(host));
}

ClientReadError ClientReadError::missingField(std::string key) {
    return ClientReadError(Kind::missingField, std::move(key));
}

ClientReadError ClientReadError::notADesktopClient() {
    return ClientReadError(Kind::notADesktopClient, "");
}

namespace {

// The reason appears only for declined: "access_denied" gives "Google did not grant the sign-in
// (access_denied)."
std::string signInDescription(SignInError::Kind kind, const std::string& reason) {
    switch (kind) {
    case SignInError::Kind::declined:
        return "Google did not grant the sign-in (" + reason + ").";
    case SignInError::Kind::stateMismatch:
        return "The browser's answer did not belong to this sign-in.";
    case SignInError::Kind::incompleteAnswer:
        return "Google's sign-in answer lacked the account or its refresh token.";
    }
    return {};
}

} // namespace

SignInError::SignInError(Kind kind, std::string reason)
    : Error(signInDescription(kind, reason)), kind_(kind), reason_(std::move(reason)) {}

SignInError SignInError::declined(std::string reason) {
    return SignInError(Kind::declined, std::move(reason));
}
SignInError SignInError::stateMismatch() {
    return SignInError(Kind::stateMismatch, "");
}
SignInError SignInError::incompleteAnswer() {
    return SignInError(Kind::incompleteAnswer, "");
}

// Any kind other than couldNotListen is worded as closed, so a new kind needs its own sentence
// here.
ListenError::ListenError(Kind kind)
    : Error(kind == Kind::couldNotListen ? "The sign-in could not wait for the browser's answer."
                                         : "The sign-in ended before the browser answered."),
      kind_(kind) {}

// The code is shown as a plain decimal number, with its sign when negative.
KeychainError::KeychainError(std::int32_t status)
    : Error("The keyring failed with status " + std::to_string(status) + "."), status_(status) {}

} // namespace tolmo
