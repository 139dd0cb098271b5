#pragma once

// What the application takes from outside: whom its connections trust, where an access token may go,
// which token endpoints a client file may name and where refresh tokens are kept.

#include "TolmoMail/Engine/IMAPClient.h"
#include "TolmoPlatform/SecretStore.h"

#include <filesystem>
#include <memory>

namespace tolmo {

struct ApplicationSeams {
    // Whom IMAP connections trust and which hosts may receive an account's access token.
    IMAPClient::ServerTrust imap;
    // A PEM file that the HTTP transport trusts instead of the system's store; empty: the system's.
    std::filesystem::path httpTrustAnchors;
    // Whether the Google client file may name plain http endpoints on 127.0.0.1.
    bool allowLoopbackHTTP = false;
    // Where refresh tokens are kept.
    std::shared_ptr<SecretStore> secrets;

    // The system's trust stores, Google's hosts, https endpoints only, the Secret Service.
    static ApplicationSeams production();
};

} // namespace tolmo
