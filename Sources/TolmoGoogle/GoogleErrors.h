#pragma once

// Every error of the Google services. The first five carry the sentence the user reads; the others reach
// the user only inside the sentence of the flow that met them, so their texts are plain descriptions.

#include "TolmoShared/Error.h"

#include <cstdint>
#include <string>

namespace tolmo {

// The account must be signed in again: no refresh token is stored, or Google refused it.
class TokenError final : public Error {
public:
    static TokenError signInRequired(std::string address);
    const std::string& address() const { return address_; }
    std::string typeName() const override { return "AccessTokenProvider.TokenError"; }
    friend bool operator==(const TokenError& a, const TokenError& b) { return a.address_ == b.address_; }

private:
    explicit TokenError(std::string address);
    std::string address_;
};

// The installed client file cannot be read.
class AccessError final : public Error {
public:
    static AccessError clientMissing() { return AccessError(); }
    std::string typeName() const override { return "GoogleAccess.AccessError"; }
    friend bool operator==(const AccessError&, const AccessError&) { return true; }

private:
    AccessError();
};

// The failure of a Google REST interface: its status and the message it gave (empty when none).
class ServiceFailure : public Error {
public:
    int status() const { return status_; }
    const std::string& message() const { return message_; }

protected:
    ServiceFailure(const std::string& sentence, int status, std::string message);

public:
    // The service's name followed by its message, or by the status when the message is empty.
    static std::string sentence(const std::string& service, int status, const std::string& message);
    // A listing that repeated a page or went past what is read.
    static std::string endlessSentence(const std::string& service);

private:
    int status_;
    std::string message_;
};

class CalendarError final : public ServiceFailure {
public:
    enum class Kind { failed, syncTokenExpired, endlessListing };
    static CalendarError failed(int status, std::string message);
    static CalendarError syncTokenExpired();
    static CalendarError endlessListing();
    Kind kind() const { return kind_; }
    std::string typeName() const override { return "GoogleCalendarClient.CalendarError"; }
    friend bool operator==(const CalendarError& a, const CalendarError& b) {
        return a.kind_ == b.kind_ && a.status() == b.status() && a.message() == b.message();
    }

private:
    CalendarError(Kind kind, int status, std::string message);
    Kind kind_;
};

class TasksError final : public ServiceFailure {
public:
    enum class Kind { failed, endlessListing };
    static TasksError failed(int status, std::string message);
    static TasksError endlessListing();
    Kind kind() const { return kind_; }
    std::string typeName() const override { return "GoogleTasksClient.TasksError"; }
    friend bool operator==(const TasksError& a, const TasksError& b) {
        return a.kind_ == b.kind_ && a.status() == b.status() && a.message() == b.message();
    }

private:
    TasksError(Kind kind, int status, std::string message);
    Kind kind_;
};

// The token endpoint did not answer with tokens.
class ExchangeError final : public Error {
public:
    enum class Kind { failed, grantRefused };
    static ExchangeError failed(int status, std::string message);
    static ExchangeError grantRefused();
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const std::string& message() const { return message_; }
    std::string typeName() const override { return "GoogleTokens.ExchangeError"; }
    friend bool operator==(const ExchangeError& a, const ExchangeError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.message_ == b.message_;
    }

private:
    ExchangeError(Kind kind, int status, std::string message);
    Kind kind_;
    int status_;
    std::string message_;
};

// The chosen or installed file is not a usable desktop client file.
class ClientReadError final : public Error {
public:
    enum class Kind { missingField, notADesktopClient, foreignEndpoint };
    static ClientReadError missingField(std::string key);
    static ClientReadError notADesktopClient();
    // The address under `key` is a usable one, but on `host`, which is not Google's: the client's secret
    // and the account's tokens would go there.
    static ClientReadError foreignEndpoint(std::string key, std::string host);
    Kind kind() const { return kind_; }
    const std::string& field() const { return field_; }
    const std::string& host() const { return host_; }
    std::string typeName() const override { return "GoogleClient.ReadError"; }
    friend bool operator==(const ClientReadError& a, const ClientReadError& b) {
        return a.kind_ == b.kind_ && a.field_ == b.field_ && a.host_ == b.host_;
    }

private:
    ClientReadError(Kind kind, std::string field, std::string host = {});
    Kind kind_;
    std::string field_;
    std::string host_;
};

class SignInError final : public Error {
public:
    enum class Kind { declined, stateMismatch, incompleteAnswer };
    static SignInError declined(std::string reason);
    static SignInError stateMismatch();
    static SignInError incompleteAnswer();
    Kind kind() const { return kind_; }
    const std::string& reason() const { return reason_; }
    std::string typeName() const override { return "GoogleSignIn.SignInError"; }
    friend bool operator==(const SignInError& a, const SignInError& b) {
        return a.kind_ == b.kind_ && a.reason_ == b.reason_;
    }

private:
    SignInError(Kind kind, std::string reason);
    Kind kind_;
    std::string reason_;
};

class ListenError final : public Error {
public:
    enum class Kind { couldNotListen, closed };
    static ListenError couldNotListen() { return ListenError(Kind::couldNotListen); }
    static ListenError closed() { return ListenError(Kind::closed); }
    Kind kind() const { return kind_; }
    std::string typeName() const override { return "LoopbackRedirect.ListenError"; }
    friend bool operator==(const ListenError& a, const ListenError& b) { return a.kind_ == b.kind_; }

private:
    explicit ListenError(Kind kind);
    Kind kind_;
};

// The keyring failed; `status` is its result code.
class KeychainError final : public Error {
public:
    explicit KeychainError(std::int32_t status);
    std::int32_t status() const { return status_; }
    std::string typeName() const override { return "TokenStore.KeychainError"; }
    friend bool operator==(const KeychainError& a, const KeychainError& b) { return a.status_ == b.status_; }

private:
    std::int32_t status_;
};

} // namespace tolmo
