#pragma once

// How this client speaks TLS to a server: TLS 1.2 or later, the server's chain checked against trust
// anchors and its certificate against the host name by OpenSSL itself, the name sent as SNI. Production
// uses the system's trust store; a test hands its own authority in. Nothing switches verification off.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

typedef struct ssl_st SSL;

namespace boost::asio::ssl {
class context;
}

namespace tolmo {

class TLSClient {
public:
    // The system's trust store; made once, on first use.
    static const TLSClient& system();
    // Certificates of a PEM file as the only trust anchors. Throws boost::system::system_error when the
    // file cannot be read.
    static TLSClient trusting(const std::filesystem::path& anchors);

    boost::asio::ssl::context& context() const { return *context_; }

    // Before the handshake: the name the certificate must match (or the address, for an IP literal) and
    // SNI for a name. Throws TLSSetupError when OpenSSL will not take the host.
    void prepare(SSL* session, const std::string& host) const;

    // After a failed handshake: why the server's certificate was refused, as a sentence, when that is what
    // failed.
    static std::optional<std::string> certificateRefusal(SSL* session, const std::string& host);

private:
    explicit TLSClient(std::shared_ptr<boost::asio::ssl::context> context) : context_(std::move(context)) {}

    std::shared_ptr<boost::asio::ssl::context> context_;
};

} // namespace tolmo
