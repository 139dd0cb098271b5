#pragma once

#include <filesystem>

namespace tolmo::testing {

// The certificates that scripts/test-certificates makes, once per test process.
struct TestCertificates {
    std::filesystem::path authority; // the trust anchor handed to the client
    std::filesystem::path server;    // for localhost and 127.0.0.1, issued by the authority
    std::filesystem::path serverKey;
    std::filesystem::path stranger; // the same names, issued by an authority nobody trusts
    std::filesystem::path strangerKey;
    std::filesystem::path elsewhere; // for another host name only, issued by the authority
    std::filesystem::path elsewhereKey;
    std::filesystem::path expired; // for localhost and 127.0.0.1, issued by the authority, out of date
    std::filesystem::path expiredKey;

    static const TestCertificates& shared();
};

} // namespace tolmo::testing
