#include "TolmoTestSupport/DovecotTestServer.h"

#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tolmo::testing {

namespace {

using Pipe = std::unique_ptr<FILE, int (*)(FILE*)>;

DovecotTestServer start(const std::string& layout) {
    auto certificates = TestCertificates::shared().authority.parent_path();
    std::string command = std::string(TOLMO_SOURCE_DIR) + "/scripts/dovecot-test-server " +
                          std::to_string(getpid()) + " 1800 '" + certificates.string() + "' " + layout;
    Pipe pipe(popen(command.c_str(), "r"), pclose);
    unsigned startTLS = 0, tls = 0;
    std::array<char, 4096> folder{};
    if (!pipe || std::fscanf(pipe.get(), "%u %u %4095s", &startTLS, &tls, folder.data()) != 3)
        return DovecotTestServer{};
    return DovecotTestServer{std::uint16_t(startTLS), std::uint16_t(tls), folder.data()};
}

} // namespace

const DovecotTestServer& DovecotTestServer::shared() {
    static const DovecotTestServer server = start("");
    return server;
}

const DovecotTestServer& DovecotTestServer::gmailLike() {
    static const DovecotTestServer server = start("gmail");
    return server;
}

std::optional<std::string> DovecotTestServer::doveadm(const std::string& arguments) const {
    if (!started())
        return std::nullopt;
    const std::string command = "/usr/bin/doveadm -c '" + (folder / "dovecot.conf").string() + "' " + arguments;
    Pipe pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), read);
    const int status = pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::string DovecotTestServer::log() const { return contents(folder / "dovecot.log"); }

} // namespace tolmo::testing
