#include "TolmoSMTP/SMTPClient.h"

#include "TolmoMIME/Bytes.h"
#include "TolmoShared/ASCIICase.h"
#include "TolmoShared/Base64.h"
#include "TolmoShared/Redaction.h"
#include "TolmoShared/TextPieces.h"

#include <algorithm>
#include <exception>

namespace tolmo {
namespace {

// Written between "<" and ">" of MAIL FROM or RCPT TO, or after EHLO: anything that could end the argument,
// end the line or need SMTPUTF8 would change the command.
bool isSafeCommandArgument(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > ' ' && c < 0x7F && c != '<' && c != '>';
    });
}

void checkArgument(std::string_view role, std::string_view text) {
    if (isSafeCommandArgument(text))
        return;
    if (text.empty())
        throw SMTPClient::EnvelopeError("The " + std::string(role) + " is empty.");
    std::string shown(text);
    std::replace_if(
        shown.begin(), shown.end(), [](unsigned char c) { return c < ' ' || c == 0x7F; }, '?');
    throw SMTPClient::EnvelopeError(
        "The " + std::string(role) + " \"" + shown +
        "\" cannot be sent: it contains a space, a line break, a control character, "
        "\"<\", \">\" or a non-ASCII character.");
}

// Whether an EHLO reply lists XOAUTH2 among its sign-in mechanisms ("AUTH PLAIN XOAUTH2", or the older
// "AUTH=XOAUTH2"). Its first line is the server's greeting, not an extension.
bool offersXOAUTH2(const SMTPReply& hello) {
    for (std::size_t index = 1; index < hello.lines.size(); ++index) {
        std::string line = ASCIICase::lowercased(hello.lines[index]);
        std::replace(line.begin(), line.end(), '=', ' ');
        auto words = nonEmptyPieces(line, ' ');
        if (!words.empty() && words.front() == "auth" &&
            std::find(words.begin() + 1, words.end(), "xoauth2") != words.end())
            return true;
    }
    return false;
}

class Dialogue {
public:
    Dialogue(SMTPTransport& transport, const std::string& token, std::string initialResponse)
        : transport_(transport), token_(token), initialResponse_(std::move(initialResponse)) {}

    boost::asio::awaitable<SMTPReply> command(std::string line) {
        co_await transport_.sendLine(std::move(line));
        co_return co_await transport_.readReply();
    }

    boost::asio::awaitable<void> run(std::span<const std::uint8_t> message, const std::string& from,
                                     const std::vector<std::string>& to, const std::string& helloName) {
        expect(co_await transport_.readReply(), 220, "Connect");
        auto hello = co_await command("EHLO " + helloName);
        expect(hello, 250, "Hello");
        // Without the offer the server would not take the token as a sign-in, yet could log or echo it.
        if (!offersXOAUTH2(hello))
            throw SMTPClient::SMTPError::refused("Sign-in",
                                                 "the mail server does not offer sign-in with XOAUTH2");

        auto signIn = co_await command("AUTH XOAUTH2 " + initialResponse_);
        if (signIn.code == 334)
            signIn = co_await command(""); // the server's error details; the answer is empty
        expect(signIn, 235, "Sign-in");

        expect(co_await command("MAIL FROM:<" + from + ">"), 250, "Sender");
        for (const auto& recipient : to) {
            auto reply = co_await command("RCPT TO:<" + recipient + ">");
            // 251: the server forwards to another address, which is still a delivery.
            if (reply.code != 251)
                expect(reply, 250, "Recipient " + recipient, false);
        }
        expect(co_await command("DATA"), 354, "Data");
        auto data = SMTPClient::dotStuffed(message);
        co_await transport_.sendBytes(data);
        expect(co_await transport_.readReply(), 250, "Send");

        // The message is accepted: no failure of QUIT can change that. A cancellation is no Error and still
        // ends the call.
        try {
            co_await transport_.sendLine("QUIT");
        } catch (const Error&) {
        }
        try {
            co_await transport_.readReply();
        } catch (const Error&) {
        }
    }

private:
    void expect(const SMTPReply& reply, int accepted, const std::string& step, bool withCode = true) const {
        if (reply.code == accepted)
            return;
        std::string text = withCode ? std::to_string(reply.code) : std::string();
        for (const auto& line : reply.lines) {
            if (!text.empty())
                text += ' ';
            text += line;
        }
        // A server that echoes the command it refuses, whole or in pieces, must not put the token into an
        // error text.
        throw SMTPClient::SMTPError::refused(step, redactingSecrets(text, {token_, initialResponse_}));
    }

    SMTPTransport& transport_;
    const std::string& token_;
    std::string initialResponse_;
};

} // namespace

SMTPClient::SMTPError::SMTPError(std::string step, std::string reply)
    : Error("Sending stopped at " + ASCIICase::lowercased(step) + ": " + reply), step_(std::move(step)),
      reply_(std::move(reply)) {}

SMTPClient::SMTPError SMTPClient::SMTPError::refused(std::string step, std::string reply) {
    return SMTPError(std::move(step), std::move(reply));
}

boost::asio::awaitable<void> SMTPClient::send(std::span<const std::uint8_t> message, std::string from,
                                              std::vector<std::string> to, std::string token,
                                              SMTPTransport& transport, std::string helloName) {
    std::exception_ptr failure;
    try {
        checkArgument("sender address", from);
        for (const auto& recipient : to)
            checkArgument("recipient address", recipient);
        checkArgument("hello name", helloName);
        Dialogue dialogue(transport, token, xoauth2InitialResponse(from, token));
        co_await dialogue.run(message, from, to, helloName);
    } catch (...) {
        failure = std::current_exception();
    }
    transport.close();
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<std::uint8_t> SMTPClient::dotStuffed(std::span<const std::uint8_t> message) {
    std::vector<std::uint8_t> data;
    data.reserve(message.size() + message.size() / 32 + 5);
    bool atLineStart = true;
    for (std::size_t i = 0; i < message.size(); ++i) {
        auto byte = message[i];
        if (byte == '\r' || byte == '\n') {
            // A lone CR or LF becomes CR LF too: a server that took either for a line end could otherwise
            // read
            // "." on such a line as the end of the data, and what follows as commands.
            if (byte == '\r' && i + 1 < message.size() && message[i + 1] == '\n')
                ++i;
            data.push_back('\r');
            data.push_back('\n');
            atLineStart = true;
            continue;
        }
        if (atLineStart && byte == '.')
            data.push_back('.');
        data.push_back(byte);
        atLineStart = false;
    }
    if (message.empty() || !atLineStart)
        data.insert(data.end(), {'\r', '\n'});
    data.insert(data.end(), {'.', '\r', '\n'});
    return data;
}

std::string SMTPClient::xoauth2InitialResponse(const std::string& user, const std::string& token) {
    return Base64::encode(bytesOf("user=" + user + "\x01" + "auth=Bearer " + token + "\x01\x01"));
}

} // namespace tolmo
