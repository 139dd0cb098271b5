#pragma once

#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoPlatform/Clock.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tolmo {

// The receiving end of the OAuth redirect for one sign-in: HTTP on 127.0.0.1 at a port the system
// chooses. Only a GET of the redirect path that carries the sign-in's own state is taken as the answer;
// anything else gets a page saying the sign-in did not complete and the wait goes on. The listener stops
// once it has the answer, when cancelled, and when the object goes.
class LoopbackRedirect {
public:
    using ListenError = tolmo::ListenError;
    using Parameters = std::map<std::string, std::string>;

    // Only this much of a request is read; a longer head is refused.
    static constexpr std::size_t receiveLimit = 16384;
    // Connections held at once. Past it the oldest still waiting for its request is closed, so a flood of
    // idle connections neither uses up the descriptors nor keeps the browser's request out.
    static constexpr std::size_t connectionLimit = 32;
    // How long a sign-in waits for the browser before the port is given up.
    static constexpr std::chrono::minutes answerTimeLimit{10};

    // Listens at once; fails with ListenError::couldNotListen. `expectedState` is the state the sign-in
    // sends, which the answer must carry.
    static std::shared_ptr<LoopbackRedirect> start(const boost::asio::any_io_executor& executor,
                                                   std::string expectedState);
    ~LoopbackRedirect();

    // "http://127.0.0.1:" and the port, without a path or trailing slash.
    const std::string& redirectURI() const { return redirectURI_; }
    unsigned short port() const { return port_; }

    // The query parameters of the answer: state matched, with a code or an error. When `limit` passes on
    // `clock` first, the parameters of a request that carried another state (if one came) are returned so
    // the sign-in can report the mismatch; otherwise it fails with ListenError::closed. cancel() ends the
    // wait with ListenError::closed; cancelling the caller ends it with CancellationError. One waiter.
    boost::asio::awaitable<Parameters> waitForRedirect(Clock& clock, Clock::Duration limit = answerTimeLimit);

    // Stops listening; from any thread, any number of times.
    void cancel();

    // The query of a request target ("/?state=a&code=b"): percent-decoded, "+" kept, a later name replacing
    // an earlier one, a bare name mapped to "". Empty when there is none or an escape is malformed.
    static Parameters queryParameters(std::string_view target);

    struct State;

private:
    LoopbackRedirect(std::shared_ptr<State> state, unsigned short port);

    std::shared_ptr<State> state_;
    unsigned short port_;
    std::string redirectURI_;
};

} // namespace tolmo
