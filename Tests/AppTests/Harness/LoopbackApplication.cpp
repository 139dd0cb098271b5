// tolmo against local peers: the composition of the application with the tests' certificate authority as
// the only trust anchor, 127.0.0.1 as the one host an access token may go to, a client file that may name
// a loopback http token endpoint, the calendars and tasks read from GOOGLE (a fake's address), and refresh
// tokens held in memory, seeded with the one it is given.
//
//     tolmo-loopback AUTHORITY ADDRESS REFRESH_TOKEN GOOGLE

#include "Application.h"
#include "TolmoShared/AppIdentity.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: tolmo-loopback AUTHORITY ADDRESS REFRESH_TOKEN GOOGLE\n");
        return 2;
    }
    auto secrets = std::make_shared<tolmo::InMemorySecretStore>();
    secrets->store(std::string(tolmo::AppIdentity::bundleIdentifier), argv[2], argv[3]);
    const tolmo::ApplicationSeams seams{tolmo::IMAPClient::ServerTrust{argv[1], {"127.0.0.1"}},
                                        argv[1],
                                        true,
                                        secrets,
                                        std::nullopt,
                                        {},
                                        tolmo::GoogleServices::at(argv[4])};
    return tolmo::runApplication(seams);
}
