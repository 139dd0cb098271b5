#pragma once

#include <cstdint>

namespace tolmo::testing {

// The real IMAP server of the tests: scripts/dovecot-test-server with the tests' certificates, started once
// per process on free ports of 127.0.0.1; it stops itself when the process ends. Both ports are 0 when it
// did not start.
struct DovecotTestServer {
    std::uint16_t startTLS = 0; // plain IMAP, STARTTLS offered
    std::uint16_t tls = 0;      // TLS from the first byte

    static const DovecotTestServer& shared();
};

} // namespace tolmo::testing
