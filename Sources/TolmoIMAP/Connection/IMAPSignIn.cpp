/*
 * Plays one sign-in exchange and turns a refusal into an error. signIn chooses the mechanism and
 * builds the response, authenticate sends it and answers the challenges, and refusalText edits the
 * server's words before they enter the error.
 */
#include "TolmoIMAP/Connection/IMAPSignIn.h"

#include "TolmoIMAP/CommandEncoder.h"
#include "TolmoIMAP/IMAPError.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/TextPieces.h"

namespace tolmo::imap::IMAPSignIn {

namespace asio = boost::asio;

namespace {

// A mechanism name the encoder takes (an atom), or signInRefused.
std::string mechanism(std::string name) {
    // A trial encoding under a throwaway tag; nothing is sent.
    try {
        CommandEncoder().encode(TaggedCommand{"A0", AuthenticateCommand{name, std::nullopt}});
    } catch (const IMAPEncodingError&) {
        throw IMAPSessionError::signInRefused(name + " is not a valid mechanism name");
    }
    return name;
}

// The server's words about a refusal, with every secret we sent cut out.
std::string refusalText(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets)
        replaceAll(text, secret, "[redacted]");
    return text;
}

asio::awaitable<void> authenticate(IMAPClientConnection& connection, std::string name, std::string response,
                                   const std::set<std::string>& capabilities,
                                   std::vector<std::string> secrets) {
    Bytes bytes(response.begin(), response.end());
    bool sent = capabilities.contains("SASL-IR");
    std::optional<Bytes> initial;
    if (sent)
        initial = bytes;
    // The response goes out exactly once. Without SASL-IR the first challenge gets it and a second
    // gets an empty line; with SASL-IR even the first gets the empty line, which XOAUTH2 servers
    // expect after an error challenge before they send the tagged refusal.
    auto tagged = co_await connection.authenticate(
        mechanism(std::move(name)), std::move(initial), [&sent, &bytes](const Bytes&) {
            if (sent)
                return Bytes{}; // every later challenge: an empty line
            sent = true;
            return bytes;
        });
    if (tagged.status != Status::ok) {
        // A server may echo the response as plain text or in the Base64 form it travelled in, so
        // both are cut out.
        secrets.push_back(response);
        secrets.push_back(Base64::encode(bytes));
        throw IMAPSessionError::signInRefused(refusalText(tagged.text.text, secrets));
    }
}

} // namespace

asio::awaitable<void> signIn(IMAPClientConnection& connection, MailCredential credential,
                             std::set<std::string> capabilities) {
    if (const auto* oauth = std::get_if<OAuthCredential>(&credential)) {
        // An OAuth credential always signs in with XOAUTH2, announced or not.
        std::string response = "user=" + oauth->user + "\x01" + "auth=Bearer " + oauth->token + "\x01\x01";
        co_await authenticate(connection, "XOAUTH2", std::move(response), capabilities, {oauth->token});
        co_return;
    }
    const auto& password = std::get<PasswordCredential>(credential);
    if (capabilities.contains("AUTH=PLAIN")) {
        // An empty authorization identity, the user and the secret, parted by NUL bytes: "ab" and
        // "xyz" give 7 bytes. The NULs are built by count because a "\0" literal would convert to
        // an empty string.
        std::string response = std::string(1, '\0') + password.user + std::string(1, '\0') + password.secret;
        co_await authenticate(connection, "PLAIN", std::move(response), capabilities, {password.secret});
        co_return;
    }
    // Checked before LOGIN is written, so the password stays off the wire.
    if (capabilities.contains("LOGINDISABLED"))
        throw IMAPSessionError::loginDisabled();
    auto tagged = co_await connection.run(LoginCommand{password.user, password.secret}, {});
    if (tagged.status != Status::ok)
        throw IMAPSessionError::signInRefused(refusalText(tagged.text.text, {password.secret}));
}

} // namespace tolmo::imap::IMAPSignIn
