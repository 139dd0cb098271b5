/*
 * Runs one browser sign-in from the first address to usable tokens. A loopback listener starts
 * with a fresh random state, the browser is sent to the authorization address, and the redirect
 * that comes back is checked for that state and a code. The code is then exchanged together with
 * the PKCE verifier whose challenge the browser carried.
 */
#include "TolmoGoogle/GoogleSignIn.h"

#include "TolmoCommon/Log.h"
#include "TolmoGoogle/LoopbackRedirect.h"
#include "TolmoPlatform/HTTPAddress.h"
#include "TolmoShared/PercentEncoding.h"

namespace tolmo {

namespace {

const Log log{"GoogleSignIn"};

} // namespace

GoogleSignIn::GoogleSignIn(GoogleClient client, std::shared_ptr<HTTPTransport> transport, WallClock now,
                           boost::asio::any_io_executor executor, std::shared_ptr<Clock> clock,
                           Options options)
    : client_(std::move(client)), transport_(std::move(transport)), now_(std::move(now)),
      executor_(std::move(executor)), clock_(std::move(clock)), options_(options) {}

std::string GoogleSignIn::authorizationURL(const std::string& redirectURI, const PKCE& pkce,
                                           const std::string& state) const {
    // "offline" together with "consent" makes Google issue a refresh token even to an account that
    // agreed before; without one, run fails.
    const std::pair<std::string_view, std::string> items[] = {
        {"client_id", client_.clientID},
        {"redirect_uri", redirectURI},
        {"response_type", "code"},
        {"scope", std::string(GoogleScope::all)},
        {"code_challenge", pkce.challenge()},
        {"code_challenge_method", "S256"},
        {"state", state},
        {"access_type", "offline"},
        {"prompt", "consent"},
    };
    std::string query;
    for (const auto& [name, value] : items) {
        if (!query.empty())
            query += '&';
        query += PercentEncoding::queryComponent(name);
        query += '=';
        query += PercentEncoding::queryComponent(value);
    }
    return HTTPAddress::replacingQuery(client_.authorizationEndpoint, query)
        .value_or(client_.authorizationEndpoint);
}

boost::asio::awaitable<GoogleTokens> GoogleSignIn::run(OpenBrowser openBrowser) const {
    // The file was checked when read; the address is checked again before the browser is sent there.
    GoogleClient::checkEndpoint("auth_uri", client_.authorizationEndpoint, options_.allowLoopbackHTTP);

    // The state exists before the listener, which is given it, and is compared again once the
    // redirect arrives.
    std::string state = PKCE::randomToken(32);
    auto listener = LoopbackRedirect::start(executor_, state);
    PKCE pkce;
    // The listener must be running first, because its redirect URI, port included, is part of the
    // address.
    openBrowser(authorizationURL(listener->redirectURI(), pkce, state));
    // The port alone is logged, since the full address carries the state.
    log.info({"waiting for the browser on port ", logPublic(listener->port())});

    auto answer = co_await listener->waitForRedirect(*clock_, options_.answerTimeLimit);
    listener->cancel();

    auto sentState = answer.find("state");
    // The state comes before code and error: an answer that does not carry ours belongs to some
    // other request, and nothing else in it is used.
    if (sentState == answer.end() || sentState->second != state)
        throw SignInError::stateMismatch();
    auto code = answer.find("code");
    // A refusal arrives as a redirect with "error" in place of "code"; with neither, the reason
    // reads "no code".
    if (code == answer.end()) {
        auto error = answer.find("error");
        throw SignInError::declined(error == answer.end() ? std::string("no code") : error->second);
    }

    // The redirect URI must equal the one sent to the browser, or the endpoint refuses the code.
    // The clock is read here, after the wait, so minutes spent in the browser do not shorten the
    // token's life.
    auto tokens = co_await GoogleTokens::exchange(code->second, pkce.verifier, listener->redirectURI(),
                                                  client_, *transport_, now_());
    if (!tokens.refreshToken || !tokens.address)
        throw SignInError::incompleteAnswer();
    co_return tokens;
}

} // namespace tolmo
