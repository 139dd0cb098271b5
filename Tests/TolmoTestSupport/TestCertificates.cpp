/*
 * Runs the certificate script once, on the first call of shared(), and hands out the paths of the
 * files it writes.
 */
#include "TolmoTestSupport/TestCertificates.h"

#include "TolmoTestSupport/TemporaryDirectory.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tolmo::testing {

const TestCertificates& TestCertificates::shared() {
    // Made before the certificates and kept to the end of the process, so the paths stay valid.
    static TemporaryDirectory folder;
    static const TestCertificates certificates = [] {
        auto command =
            std::string(TOLMO_SOURCE_DIR) + "/scripts/test-certificates '" + folder.path().string() + "'";
        // A throw leaves the static unset, so the next call runs the script again.
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("scripts/test-certificates failed");
        const auto& at = folder.path();
        // The values go by position and must follow the order of the fields in the header.
        return TestCertificates{at / "ca.pem",        at / "server.pem",   at / "server.key",
                                at / "stranger.pem",  at / "stranger.key", at / "elsewhere.pem",
                                at / "elsewhere.key", at / "expired.pem",  at / "expired.key"};
    }();
    return certificates;
}

} // namespace tolmo::testing
