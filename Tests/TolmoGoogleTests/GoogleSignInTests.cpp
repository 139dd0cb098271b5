/*
 * Checks two steps of GoogleSignIn that come before any answer from Google: building the
 * authorization address, and refusing an endpoint that is not fit for the browser. Clients are
 * made by hand, which skips the checks that reading a client file would do.
 */
#include "TolmoGoogle/GoogleSignIn.h"
#include "TolmoGoogle/LoopbackRedirect.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

// The blank in the client id is deliberate: it must turn up as %20 in the address.
GoogleClient clientWith(std::string authorizationEndpoint) {
    return {"id 1", "secret", std::move(authorizationEndpoint), "https://oauth2.example/token"};
}

TEST(GoogleSignIn, AuthorizationAddressReplacesTheEndpointsQuery) {
    boost::asio::io_context loop;
    auto transport = std::make_shared<CurlHTTPTransport>();
    GoogleSignIn signIn(clientWith("https://accounts.example/o/oauth2/auth?prompt=none&old=1#frag"),
                        transport, [] { return std::chrono::system_clock::now(); }, loop.get_executor(),
                        std::make_shared<SystemClock>(), {});
    // This verifier is the worked example of RFC 7636, so the S256 challenge expected below is a
    // known value and not one taken from the code under test.
    PKCE pkce("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    std::string address = signIn.authorizationURL("http://127.0.0.1:50123", pkce, "st~a.te_-");
    // The endpoint's own query, prompt=none&old=1, must be gone, and prompt appears once, as
    // consent. Blanks become %20, while the colons and slashes of the redirect and the scopes stay
    // as they are. The comparison stops at the fragment, so what follows "#" is not checked.
    EXPECT_EQ(address.substr(0, address.find('#')),
              "https://accounts.example/o/oauth2/auth?client_id=id%201&redirect_uri=http://127.0.0.1:50123"
              "&response_type=code&scope=https://mail.google.com/%20openid%20email%20"
              "https://www.googleapis.com/auth/calendar%20https://www.googleapis.com/auth/tasks"
              "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"
              "&state=st~a.te_-&access_type=offline&prompt=consent");
}

TEST(GoogleSignIn, EndpointIsCheckedAgainBeforeTheBrowserOpens) {
    boost::asio::io_context loop;
    auto transport = std::make_shared<CurlHTTPTransport>();
    // Made by hand, not read from a file: the sign-in itself refuses to send the browser over plain http.
    GoogleSignIn signIn(clientWith("http://accounts.example/auth"), transport,
                        [] { return std::chrono::system_clock::now(); }, loop.get_executor(),
                        std::make_shared<SystemClock>(), {});
    // Set only by the callback that would open the browser, so it tells whether the refusal came
    // before or after that step.
    bool opened = false;
    // The error leaves the coroutine through runBlocking, which is why the expectation wraps the
    // whole call and not just run.
    EXPECT_THROW(runBlocking(loop, [&] { return signIn.run([&](const std::string&) { opened = true; }); }),
                 ClientReadError);
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace tolmo
