#pragma once

#include "TolmoSMTP/SMTPTransport.h"
#include "TolmoShared/Error.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolmo {

// Delivers one finished message: greeting, EHLO, AUTH XOAUTH2, the envelope, the dot-stuffed data and QUIT,
// one command at a time.
struct SMTPClient {
    SMTPClient() = delete;

    // The server refused a step. `step` names it ("Connect", "Hello", "Sign-in", "Sender", "Recipient " and
    // the address, "Data", "Send"); `reply` is the server's code, a space and its lines joined with spaces
    // (for a refused recipient, the lines alone).
    class SMTPError : public Error {
    public:
        static SMTPError refused(std::string step, std::string reply);

        const std::string& step() const { return step_; }
        const std::string& reply() const { return reply_; }
        std::string typeName() const override { return "SMTPError"; }

        friend bool operator==(const SMTPError& a, const SMTPError& b) {
            return a.step_ == b.step_ && a.reply_ == b.reply_;
        }

    private:
        SMTPError(std::string step, std::string reply);
        std::string step_;
        std::string reply_;
    };

    // An envelope address or hello name that would change the command it is written into; nothing was sent.
    class EnvelopeError : public Error {
    public:
        explicit EnvelopeError(const std::string& sentence) : Error(sentence) {}
        std::string typeName() const override { return "EnvelopeError"; }
    };

    // Runs the dialogue and closes the transport, whether it succeeded or not. Fails with SMTPError,
    // EnvelopeError or the transport's error. `message` must stay alive until the operation ends.
    static boost::asio::awaitable<void> send(std::span<const std::uint8_t> message, std::string from,
                                             std::vector<std::string> to, std::string token,
                                             SMTPTransport& transport, std::string helloName);

    // The DATA form of a message: every line end made CR LF, a "." put before every line that begins with
    // one, a final line end when the message lacks one, and the end-of-data line.
    static std::vector<std::uint8_t> dotStuffed(std::span<const std::uint8_t> message);

    // The SASL XOAUTH2 initial response for a user and an access token.
    static std::string xoauth2InitialResponse(const std::string& user, const std::string& token);
};

} // namespace tolmo
