#pragma once

// The add-account flow over the real pieces: Google access against the fake of Google's endpoints (over
// the real HTTP transport), an in-memory keyring, a scratch mail store, and the main thread's loop run by
// the test until the model reaches the step it waits for.

#include "TolmoAccounts/AddAccountModel.h"
#include "TolmoFakeGoogle/FakeGoogle.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SecretStore.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/ScratchStore.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>

namespace tolmo {

inline void PrintTo(const AddAccountStep& step, std::ostream* out) {
    static const char* names[] = {"checking",  "needsClientFile", "readyToSignIn",
                                  "signingIn", "added",           "failed"};
    *out << names[int(step.kind)];
    if (step.text)
        *out << "(" << *step.text << ")";
}

} // namespace tolmo

namespace tolmo::testing {

class AddAccountHarness : public ::testing::Test {
protected:
    explicit AddAccountHarness(std::string address = "ada@example.com") : address(std::move(address)) {}

    const std::string address;
    FakeGoogle google{address};
    boost::asio::io_context loop;
    ScratchStore scratch;
    std::filesystem::path installed = scratch.directory.path() / std::string(GoogleClient::fileName);
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::chrono::system_clock::time_point signedInAt =
        std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    std::shared_ptr<GoogleAccess> access = std::make_shared<GoogleAccess>(
        loop.get_executor(), installed, TokenStore("app.tolmo.client", secrets),
        std::make_shared<CurlHTTPTransport>(CurlHTTPTransport::Options{
            .allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}}),
        [this] { return signedInAt; }, clock, GoogleSignIn::Options{.allowLoopbackHTTP = true});

    // What the model's browser was handed, and whether it follows the address itself.
    std::mutex openedMutex;
    std::vector<std::string> opened;
    bool browserStarts = true;
    TestBrowser browser;

    std::shared_ptr<AddAccountModel> makeModel() {
        return std::make_shared<AddAccountModel>(
            loop.get_executor(), access, scratch.store,
            [this](const std::string& page) {
                std::lock_guard lock(openedMutex);
                opened.push_back(page);
                if (browserStarts)
                    browser.open(page);
                return browserStarts;
            },
            [this] { return signedInAt; });
    }
    std::shared_ptr<AddAccountModel> model = makeModel();
    int changes = 0;
    ChangeSignal::Subscription counting = model->changed.subscribe([this] { ++changes; });

    // Runs the main loop until `done` holds (a failure after 20 seconds).
    template <class Done> void runUntil(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the model never reached the awaited state";
                return;
            }
            loop.restart();
            loop.run_for(std::chrono::milliseconds(5));
        }
    }
    void runUntilStep(const AddAccountStep& step) {
        runUntil([&] { return model->step() == step; });
        EXPECT_EQ(model->step(), step);
    }
    // Runs the main loop until the step is no longer `step`.
    void runWhile(AddAccountStep::Kind kind) {
        runUntil([&] { return model->step().kind != kind; });
    }

    std::filesystem::path chosen(const std::string& bytes, const std::string& name = "client.json") {
        auto path = scratch.directory.path() / name;
        writeFile(path, bytes);
        return path;
    }
    void installClient() {
        model->chooseClientFile(chosen(google.clientFile()));
        runUntilStep(AddAccountStep::readyToSignIn());
    }
    std::vector<AccountRecord> storedAccounts() {
        return runBlocking(loop, [&] { return scratch.store.accounts(); });
    }
    std::vector<std::string> openedPages() {
        std::lock_guard lock(openedMutex);
        return opened;
    }
};

} // namespace tolmo::testing
