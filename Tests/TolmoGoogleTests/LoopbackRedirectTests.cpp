/*
 * Plays a browser against LoopbackRedirect, the listener that receives a sign-in's redirect on a
 * loopback port. The test thread runs the event loop inside waitForRedirect while a second thread
 * sends raw requests, idles on open connections, cancels or moves a manual clock. The wait ends
 * with the parameters of the request that carries the expected state, or with a ListenError. The
 * tests also look at what the browser is shown, at the sockets the process holds, and at whether
 * the port is closed afterwards.
 */
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/LoopbackRedirect.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/OpenDescriptors.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>
#include <thread>

namespace tolmo {
namespace {

using Parameters = LoopbackRedirect::Parameters;
using testing::httpGet;
using testing::sendRaw;

constexpr const char* signedIn = "You are signed in. You can close this tab and return to tolmo.";
constexpr const char* notCompleted = "The sign-in did not complete.";

TEST(LoopbackRedirect, QueryParametersOfARequestTarget) {
    struct Case {
        std::string target;
        Parameters parameters;
    };
    // Escapes are decoded (a%2Fb gives a/b) but a plus sign stays a plus. A repeated name keeps
    // its last value, a name without an equals sign gets an empty value, and empty pairs between
    // ampersands are passed over. A broken escape such as %zz or %4 yields no parameter.
    const Case cases[] = {
        {"/?state=a&code=b", {{"state", "a"}, {"code", "b"}}},
        {"/?code=a%2Fb", {{"code", "a/b"}}},
        {"/?a=b+c", {{"a", "b+c"}}},
        {"/?x=1&x=2", {{"x", "2"}}},
        {"/?flag", {{"flag", ""}}},
        {"/?a=1&&b=", {{"a", "1"}, {"b", ""}}},
        {"/?a=%zz", {}},
        {"/?a=%4", {}},
        {"/", {}},
        {"/favicon.ico", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoopbackRedirect::queryParameters(c.target), c.parameters) << c.target;
}

// Gives each test its own loop. Nothing runs on it until runBlocking does, so a listener answers
// only while a wait is in progress.
class Listener : public ::testing::Test {
protected:
    boost::asio::io_context loop;
    SystemClock clock;

    std::shared_ptr<LoopbackRedirect> start(std::string state = "s-123") {
        return LoopbackRedirect::start(loop.get_executor(), std::move(state));
    }

    // A request that gets no answer comes back as an empty string, so a test that needs an answer
    // has to look for text in it.
    std::string get(const LoopbackRedirect& listener, const std::string& target) {
        return sendRaw(listener.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            .value_or("");
    }

    // Waits for the answer while `browse` plays the browser on a thread of its own.
    Parameters wait(LoopbackRedirect& listener, std::function<void()> browse) {
        std::thread browser(std::move(browse));
        // Joins when wait is left by return or by exception; destroying a thread that is still
        // joinable would end the process. The join also means that strings the browser thread
        // fills in are complete when wait returns.
        struct Join {
            std::thread& thread;
            ~Join() { thread.join(); }
        } join{browser};
        return runBlocking(loop, [&] { return listener.waitForRedirect(clock); });
    }
};

TEST_F(Listener, RedirectAddressIsLoopbackAndItsPort) {
    auto listener = start();
    EXPECT_GT(listener->port(), 0);
    EXPECT_EQ(listener->redirectURI(), "http://127.0.0.1:" + std::to_string(listener->port()));
}

TEST_F(Listener, TakesOnlyTheRequestWithItsStateAndThenStops) {
    auto listener = start();
    // Written on the browser thread and read only after wait has joined it, so they need no lock.
    std::string favicon, otherPath, stray, foreign, post, answer;
    auto parameters = wait(*listener, [&] {
        // The refused requests have to come before the right one, because taking the right one
        // closes the port.
        favicon = get(*listener, "/favicon.ico");
        otherPath = get(*listener, "/favicon.ico?state=s-123&code=c");
        stray = get(*listener, "/?utm=1");
        // The state differs from s-123 only in the case of its first letter, so this shows that
        // the comparison is exact.
        foreign = get(*listener, "/?state=S-123&code=stolen");
        post = sendRaw(listener->port(), "POST /?state=s-123&code=c HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                   .value_or("");
        answer = get(*listener, "/?state=s-123&code=4%2Fgranted&scope=email");
    });
    EXPECT_EQ(parameters, (Parameters{{"state", "s-123"}, {"code", "4/granted"}, {"scope", "email"}}));
    EXPECT_NE(favicon.find("404"), std::string::npos);
    // Each refused request still gets a page, and that page never claims that the sign-in worked.
    for (const auto& page : {favicon, otherPath, stray, foreign, post}) {
        EXPECT_NE(page.find(notCompleted), std::string::npos) << page;
        EXPECT_EQ(page.find(signedIn), std::string::npos) << page;
    }
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the answer begins with exactly these headers.
    EXPECT_EQ(
        answer.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n",
                     0),
        0u);
    EXPECT_NE(answer.find(signedIn), std::string::npos);
    // A second request after the answer finds the port closed.
    EXPECT_FALSE(sendRaw(listener->port(), "GET /?state=s-123&code=again HTTP/1.1\r\n\r\n"));
}

TEST_F(Listener, AnswerWithItsStateButNoCodeIsTakenWithoutSigningIn) {
    auto listener = start();
    std::string page;
    // The matching state alone ends the wait; the code only decides which page the browser sees.
    auto parameters = wait(*listener, [&] { page = get(*listener, "/?error=access_denied&state=s-123"); });
    EXPECT_EQ(parameters, (Parameters{{"error", "access_denied"}, {"state", "s-123"}}));
    EXPECT_NE(page.find(notCompleted), std::string::npos);
    EXPECT_EQ(page.find(signedIn), std::string::npos);
}

TEST_F(Listener, RequestsBeyondTheReceiveBoundAreRefused) {
    auto listener = start();
    std::string oversized, garbage;
    auto parameters = wait(*listener, [&] {
        // The padding by itself is receiveLimit bytes long, so with the request line around it the
        // request is over the bound.
        std::string huge =
            "GET /?state=s-123&code=big&pad=" + std::string(LoopbackRedirect::receiveLimit, 'x') +
            " HTTP/1.1\r\n\r\n";
        oversized = sendRaw(listener->port(), huge).value_or("");
        garbage = sendRaw(listener->port(), "\x16\x03\x01 not http\r\n\r\n").value_or("");
        get(*listener, "/?state=s-123&code=small");
    });
    EXPECT_EQ(parameters.at("code"), "small");
    // No answer at all passes as well, since an empty string does not contain the sentence. What
    // matters is that neither request is taken as the sign-in, and that the small one after them
    // still is.
    EXPECT_EQ(oversized.find(signedIn), std::string::npos);
    EXPECT_EQ(garbage.find(signedIn), std::string::npos);
}

TEST_F(Listener, AnIdleConnectionDoesNotHoldUpTheAnswer) {
    auto listener = start();
    auto parameters = wait(*listener, [&] {
        // A browser's speculative connection that never sends anything.
        boost::asio::io_context context;
        // Lives until the end of this lambda, so it is still connected and silent while the real
        // request is made.
        boost::asio::ip::tcp::socket idle(context);
        idle.connect({boost::asio::ip::address_v4::loopback(), listener->port()});
        get(*listener, "/?state=s-123&code=c");
    });
    EXPECT_EQ(parameters.at("code"), "c");
}

// Neither the listening socket nor a connection it took reaches a program we start (the browser).
TEST_F(Listener, ItsSocketsAreNotInheritedByProgramsWeStart) {
    auto listener = start();
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket idle(context);
    // Connecting before the wait works because the system completes connections to a listening
    // socket by itself; the listener accepts this one once the loop runs.
    idle.connect({boost::asio::ip::address_v4::loopback(), listener->port()});
    std::vector<int> ours;
    bool allCloseOnExec = true;
    wait(*listener, [&] {
        // Polls for up to about two seconds (1000 times 2 ms), since the accept happens on the
        // other thread. The client's end is not counted, as its local port is a different one.
        for (int i = 0; i < 1000 && ours.size() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ours = testing::socketsWithLocalPort(listener->port());
        }
        for (int fd : ours)
            allCloseOnExec = allCloseOnExec && testing::isCloseOnExec(fd);
        get(*listener, "/?state=s-123&code=c");
    });
    EXPECT_EQ(ours.size(), 2u); // listening, and the idle connection it accepted
    EXPECT_TRUE(allCloseOnExec);
}

// A flood of idle connections neither uses up the descriptors nor keeps the browser's answer out: past the
// limit the oldest idle one is closed.
TEST_F(Listener, HoldsAtMostItsLimitOfIdleConnections) {
    auto listener = start();
    boost::asio::io_context context;
    // Keeps the client ends open past the wait, so that a connection found closed below was closed
    // by the listener.
    std::vector<boost::asio::ip::tcp::socket> flood;
    std::size_t heldAtMost = 0;
    auto parameters = wait(*listener, [&] {
        for (std::size_t i = 0; i < 4 * LoopbackRedirect::connectionLimit; ++i) {
            flood.emplace_back(context).connect({boost::asio::ip::address_v4::loopback(), listener->port()});
            // The one taken off is the listening socket, which has the same local port.
            heldAtMost = std::max(heldAtMost, testing::socketsWithLocalPort(listener->port()).size() - 1);
        }
        get(*listener, "/?state=s-123&code=c");
    });
    EXPECT_EQ(parameters.at("code"), "c");
    // A connection is accepted before the oldest idle one gives way to it, so for that instant the listener
    // holds one descriptor over its limit; without the limit it would hold every one of the flood.
    EXPECT_LE(heldAtMost, LoopbackRedirect::connectionLimit + 1);
    // The oldest were closed by the listener: reading them ends at once.
    char byte;
    boost::system::error_code error;
    // The front socket connected first, so it is the oldest. The overload with an error code
    // reports the end of the stream instead of throwing.
    flood.front().read_some(boost::asio::buffer(&byte, 1), error);
    EXPECT_EQ(error, boost::asio::error::eof);
}

TEST_F(Listener, CancelEndsTheWaitAsClosed) {
    auto listener = start();
    // Cancels from a second thread after a pause that gives the wait time to begin.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listener->cancel();
    });
    // Turns the thrown error into a value to compare. Should the wait return normally, the lambda
    // gives couldNotListen, which makes the comparison fail.
    EXPECT_EQ(ListenError::closed(), [&]() -> ListenError {
        try {
            runBlocking(loop, [&] { return listener->waitForRedirect(clock); });
        } catch (const ListenError& error) {
            return error;
        }
        return ListenError::couldNotListen();
    }());
    canceller.join();
    listener->cancel(); // again: harmless
    EXPECT_FALSE(sendRaw(listener->port(), "GET /?state=s-123&code=c HTTP/1.1\r\n\r\n"));
}

TEST_F(Listener, TimeLimitReleasesThePort) {
    // Time on this clock moves only through advance, so the limit is reached without really
    // waiting for it.
    ManualClock manual;
    auto listener = start();
    std::thread browser([&] {
        get(*listener, "/?state=other&code=c");
        // Waits until something sleeps on the clock, so that the advance meets a time limit
        // already being waited for.
        while (manual.sleeperCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        manual.advance(LoopbackRedirect::answerTimeLimit);
    });
    // Only a request with another state came: it is handed over so the sign-in can name the mismatch.
    auto parameters = runBlocking(loop, [&] { return listener->waitForRedirect(manual); });
    browser.join();
    EXPECT_EQ(parameters.at("state"), "other");
    EXPECT_FALSE(sendRaw(listener->port(), "GET /?state=s-123&code=c HTTP/1.1\r\n\r\n"));

    // With no request at all there are no parameters to hand over, so the same time limit ends in
    // an error.
    auto quiet = start();
    std::thread timer([&] {
        while (manual.sleeperCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        manual.advance(LoopbackRedirect::answerTimeLimit);
    });
    EXPECT_THROW(runBlocking(loop, [&] { return quiet->waitForRedirect(manual); }), ListenError);
    timer.join();
}

} // namespace
} // namespace tolmo
