/*
 * Builds OpenSSL contexts that demand a verified peer, and sets up each session with the host it
 * must match. The context is shared by copies of a client, while the host check belongs to one
 * session, so prepare() has to run before every handshake. After a failed one, the session's
 * verify result tells whether the certificate was the cause.
 */
#include "TolmoTransport/TLSClient.h"

#include "TolmoTransport/TransportErrors.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/context.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace tolmo {
namespace {

namespace ssl = boost::asio::ssl;

std::shared_ptr<ssl::context> makeContext(const std::optional<std::filesystem::path>& anchors) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    context->set_verify_mode(ssl::verify_peer);
    if (anchors)
        context->load_verify_file(anchors->string());
    else
        context->set_default_verify_paths();
    return context;
}

} // namespace

const TLSClient& TLSClient::system() {
    static const TLSClient client(makeContext(std::nullopt));
    return client;
}

// Each call builds a new context and reads the file again.
TLSClient TLSClient::trusting(const std::filesystem::path& anchors) {
    return TLSClient(makeContext(anchors));
}

void TLSClient::prepare(SSL* session, const std::string& host) const {
    boost::system::error_code notAnAddress;
    boost::asio::ip::make_address(host, notAnAddress);
    bool configured;
    if (!notAnAddress) {
        // An address literal is matched against the certificate's IP entries; SNI carries names only.
        configured = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host.c_str()) == 1;
    } else {
        // Rules out wildcards inside a label: "f*.example.org" does not match, "*.example.org"
        // still can.
        SSL_set_hostflags(session, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        configured =
            SSL_set_tlsext_host_name(session, host.c_str()) == 1 && SSL_set1_host(session, host.c_str()) == 1;
    }
    // The empty host is tested separately because OpenSSL accepts an empty name and then performs
    // no name check.
    if (host.empty() || !configured)
        throw TLSSetupError("The host name " + host + " cannot be checked.");
}

std::optional<std::string> TLSClient::certificateRefusal(SSL* session, const std::string& host) {
    auto result = SSL_get_verify_result(session);
    // An accepted certificate means that the handshake failed for another reason, so there is no
    // refusal to report.
    if (result == X509_V_OK)
        return std::nullopt;
    return "The certificate of " + host + " was not accepted: " + X509_verify_cert_error_string(result) + ".";
}

} // namespace tolmo
