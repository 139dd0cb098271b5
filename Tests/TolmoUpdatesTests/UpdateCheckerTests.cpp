/*
 * Checks the update feature from the feed's text up to the toast the user sees. The first tests
 * send an UpdateChecker through the real curl transport to a local FeedServer and compare whole
 * outcomes or sentences. The later ones put the same checker inside an UpdateController, whose
 * event loop moves only when the test runs it, and finally attach an UpdateAnnouncer that turns
 * finished checks into toasts.
 */
#include "FeedServer.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/HTTPTransportError.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoUpdates/UpdateAnnouncer.h"
#include "TolmoUpdates/UpdateController.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using testing::FeedAnswer;
using Kind = UpdateCheckOutcome::Kind;

// Items keep the order given, so a test can put the newest release anywhere in the feed.
std::string feed(const std::vector<std::string>& versions) {
    std::string xml =
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<rss version="2.0" xmlns:u="https://tolmo.example/update"><channel><title>tolmo</title>)";
    for (const auto& version : versions)
        xml += "<item><title>tolmo " + version + "</title><u:version>" + version +
               "</u:version><link>https://tolmo.example/download/" + version + "</link></item>";
    return xml + "</channel></rss>";
}

// Nested entities: b is 6 a's, c is 7 b's and d is 8 c's, so the short title would expand to 336
// "lol"s, 1,008 characters. The item is otherwise a complete release 9 with an https link, so a
// reader that accepted the document would offer it and fail the test.
const std::string laughs =
    R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "lol"><!ENTITY b "&a;&a;&a;&a;&a;&a;">)"
    R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;">]>)"
    R"(<rss><channel><item><title>&d;</title><version>9</version>)"
    R"(<link>https://tolmo.example/</link></item></channel></rss>)";

struct UpdateCheck : ::testing::Test {
    testing::FeedServer server{{
        {"/feed", {200, feed({"1.2", "1.10", "1.9.5"}), "", 0}},
        {"/malformed", {200, "<rss><channel><item>", "", 0}},
        {"/laughs", {200, laughs, "", 0}},
        {"/error", {500, "oops", "", 0}},
        {"/huge", {200, "", "", 100 * 1024 * 1024}},
    }};
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlHTTPTransport>(
        CurlHTTPTransport::Options{.allowLoopbackHTTP = false,
                                   .trustAnchorsFile = testing::TestCertificates::shared().authority.string(),
                                   .nameResolver = {},
                                   .maximumBodyBytes = UpdateChecker::maximumFeedBytes});

    // Redirect targets need the server's port, which is known only once the server exists, so they
    // cannot stand in the table above.
    void SetUp() override {
        server.set("/moved", {301, "", server.address("/feed"), 0});
        std::string plain = server.address("/feed");
        server.set("/insecure", {302, "", "http" + plain.substr(5), 0});
        server.set("/loop", {302, "", server.address("/loop"), 0});
    }

    UpdateCheckOutcome check(const std::string& path, const std::string& current = "1.9") {
        UpdateChecker checker(transport, server.address(path), current);
        return runBlocking([&] { return checker.check(); });
    }
};

// The feed lists 1.2, 1.10, 1.9.5: the newest is neither first nor last, and comparing as text
// would pick 1.9.5. An equal version, also when written 1.10.0, gives the default outcome, without
// release or sentence.
TEST_F(UpdateCheck, TellsOfTheNewestReleaseOnlyWhenItIsNewer) {
    EXPECT_EQ(
        check("/feed", "1.9"),
        (UpdateCheckOutcome{Kind::newer, AppcastRelease{"1.10", "https://tolmo.example/download/1.10"}, {}}));
    EXPECT_EQ(check("/feed", "1.10"), UpdateCheckOutcome{});
    EXPECT_EQ(check("/feed", "1.10.0"), UpdateCheckOutcome{});
    EXPECT_EQ(check("/feed", "2.0"), UpdateCheckOutcome{});
}

TEST_F(UpdateCheck, FollowsRedirectsOnlyToHTTPSAndOnlyAFew) {
    EXPECT_EQ(check("/moved").kind, Kind::newer);
    auto insecure = check("/insecure");
    EXPECT_EQ(insecure.kind, Kind::failed);
    // The whole sentence is compared because a plain request to this TLS port would fail as well;
    // only the wording shows that the address itself was refused.
    EXPECT_EQ(insecure.sentence, "Could not check for updates. " +
                                     HTTPTransportError(HTTPTransportError::Kind::refusedBeforeSending,
                                                        "only https addresses are allowed")
                                         .userMessage());
    // This path redirects to itself, so only a limit on redirects can end the check.
    EXPECT_EQ(check("/loop").sentence,
              "Could not check for updates. The update feed was redirected too many times.");
}

TEST_F(UpdateCheck, EveryBadAnswerEndsInItsOwnSentence) {
    struct Case {
        const char* path;
        std::string sentence;
    };
    // "oops" is no feed either, so the sentence with status 500 shows that the status is judged
    // before the body is read as XML.
    const Case cases[] = {
        {"/malformed", "Could not check for updates. The update feed could not be read."},
        {"/laughs", "Could not check for updates. The update feed could not be read."},
        {"/error", "Could not check for updates. The update feed answered with status 500."},
        {"/huge", "Could not check for updates. " +
                      HTTPTransportError(HTTPTransportError::Kind::answerTooLarge,
                                         "its body passed " +
                                             std::to_string(UpdateChecker::maximumFeedBytes) + " bytes")
                          .userMessage()},
    };
    for (const auto& c : cases) {
        auto outcome = check(c.path);
        EXPECT_EQ(outcome.kind, Kind::failed) << c.path;
        EXPECT_EQ(outcome.sentence, c.sentence) << c.path;
    }
}

// As text "1.10" would sort before "1.9"; as numbers 10 is above 9. A missing part counts as 0,
// and the first differing part decides, so 2 beats 1.99.99.
TEST(Appcast, VersionsCompareAsNumbersPartByPart) {
    EXPECT_LT(compareVersions("1.9", "1.10"), 0);
    EXPECT_EQ(compareVersions("1.2", "1.2.0"), 0);
    EXPECT_GT(compareVersions("2", "1.99.99"), 0);
    // A release whose page is not https is never offered.
    auto releases =
        readAppcast(R"(<rss><channel><item><version>5</version><link>http://tolmo.example/</link>)"
                    R"(</item></channel></rss>)");
    EXPECT_TRUE(releases.empty());
}

struct UpdateControl : UpdateCheck {
    boost::asio::io_context loop;
    // Without a path the controller gets no checker, which stands for a build that has no feed.
    std::shared_ptr<UpdateController> make(std::optional<std::string> feedPath,
                                           const std::string& current = "1.9") {
        std::optional<UpdateChecker> checker;
        if (feedPath)
            checker.emplace(transport, server.address(*feedPath), current);
        return std::make_shared<UpdateController>(loop.get_executor(), std::move(checker));
    }
};

TEST_F(UpdateControl, ABuildWithoutAFeedNeverChecks) {
    auto controller = make(std::nullopt);
    controller->start();
    EXPECT_FALSE(controller->canCheckForUpdates());
    EXPECT_EQ(controller->unavailableReason(), UpdateController::noChecks);
    controller->checkForUpdates();
    // Gives work posted to the loop its turn, so the empty outcome below is not just a check still
    // waiting to run.
    loop.run();
    EXPECT_EQ(controller->outcome(), std::nullopt);
}

TEST_F(UpdateControl, OneCheckAtATimeOnceStarted) {
    auto controller = make("/feed");
    int changes = 0;
    auto counting = controller->changed.subscribe([&] { ++changes; });
    EXPECT_EQ(controller->unavailableReason(), UpdateController::noChecks);
    // Before the first start the controller gives the same reason as a build without a feed. The
    // second start must change nothing, hence a single notification.
    controller->start();
    controller->start();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller->unavailableReason(), std::nullopt);

    controller->checkForUpdates();
    // Holds before the loop has run at all: the check is marked as under way within the call
    // itself.
    EXPECT_EQ(controller->unavailableReason(), UpdateController::checkUnderWay);
    while (!controller->outcome()) {
        // A loop that ran out of work stays stopped, and run_for would then return at once without
        // doing anything; restart clears that.
        loop.restart();
        loop.run_for(std::chrono::milliseconds(10));
    }
    // An assertion that stops the test, since the next line reads the release, which a failed
    // check would not have.
    ASSERT_EQ(controller->outcome()->kind, Kind::newer) << controller->outcome()->sentence;
    EXPECT_EQ(controller->outcome()->release->page, "https://tolmo.example/download/1.10");
    EXPECT_TRUE(controller->canCheckForUpdates());
}

// Each check that ends is told, once; a start is no check.
TEST_F(UpdateControl, EachCheckThatEndsIsToldAsAToast) {
    ManualClock clock;
    auto toasts = std::make_shared<Toasts>(clock, loop.get_executor());
    std::vector<std::string> opened;
    bool browserOpens = true;
    // The toast that the check of the feed at `path` ended with, `current` being this build's version.
    const auto toldAfterCheck = [&](const std::string& path, const std::string& current) {
        auto controller = make(path, current);
        // The toasts are pressed after this announcer and its controller are gone, so the callback
        // may refer only to variables of the test body, such as opened and browserOpens.
        UpdateAnnouncer announcer(*controller, toasts, [&](const std::string& page) {
            opened.push_back(page);
            return browserOpens;
        });
        // The toasts are shared between calls, so an earlier check's toast may still be showing;
        // start must leave it as it was.
        const auto before = toasts->current();
        controller->start();
        EXPECT_EQ(toasts->current(), before) << "starting is no check";
        controller->checkForUpdates();
        while (!controller->canCheckForUpdates()) {
            loop.restart();
            loop.run_for(std::chrono::milliseconds(10));
        }
        // With no toast a blank one is returned, so the comparison of messages fails instead of an
        // empty optional being read.
        return toasts->current().value_or(Toast{});
    };

    const Toast newer = toldAfterCheck("/feed", "1.9");
    EXPECT_EQ(newer.message, UpdateAnnouncer::available("1.10"));
    EXPECT_EQ(newer.kind, Toast::Kind(Toast::Result{UpdateAnnouncer::download}));
    toasts->press(newer.id);
    EXPECT_EQ(opened, std::vector<std::string>{"https://tolmo.example/download/1.10"});
    // Read when the toast is pressed, not when it is made, so the next press reports a page that
    // did not open.
    browserOpens = false;
    const Toast again = toldAfterCheck("/feed", "1.9");
    toasts->press(again.id);
    EXPECT_EQ(toasts->current()->message, UpdateAnnouncer::pageNotOpened);

    EXPECT_EQ(toldAfterCheck("/feed", "1.10").message, UpdateAnnouncer::upToDate);
    EXPECT_EQ(toldAfterCheck("/error", "1.9").message,
              "Could not check for updates. The update feed answered with status 500.");
}

} // namespace
} // namespace tolmo
