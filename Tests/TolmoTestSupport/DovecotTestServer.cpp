#include "TolmoTestSupport/DovecotTestServer.h"

#include "TolmoTestSupport/TestCertificates.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace tolmo::testing {

const DovecotTestServer& DovecotTestServer::shared() {
    static const DovecotTestServer server = [] {
        auto folder = TestCertificates::shared().authority.parent_path();
        std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                              std::to_string(getpid()) + " 900 '" + folder.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        unsigned startTLS = 0, tls = 0;
        if (!pipe || std::fscanf(pipe.get(), "%u %u", &startTLS, &tls) != 2)
            return DovecotTestServer{};
        return DovecotTestServer{std::uint16_t(startTLS), std::uint16_t(tls)};
    }();
    return server;
}

} // namespace tolmo::testing
