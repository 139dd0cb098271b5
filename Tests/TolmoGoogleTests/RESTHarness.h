#pragma once

#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoGoogle/GoogleREST.h"
#include "TolmoPlatform/CurlHTTPTransport.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoShared/Error.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace tolmo::testing {

// A fake REST interface on loopback answering by the test's script, and a token function that counts its
// calls.
class RESTHarness : public ::testing::Test {
protected:
    std::mutex mutex;
    std::function<FakeResponse(const FakeRequest&)> answer = [](const FakeRequest&) {
        return FakeResponse::json(404, "{}");
    };
    FakeHTTPServer server{[this](const FakeRequest& request) {
        std::lock_guard lock(mutex);
        return answer(request);
    }};
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlHTTPTransport>(
        CurlHTTPTransport::Options{.allowLoopbackHTTP = true, .trustAnchorsFile = {}, .nameResolver = {}});
    std::atomic<int> tokenCalls{0};
    AccessTokenFunction token = [this]() -> boost::asio::awaitable<std::string> {
        co_return "ya29.token-" + std::to_string(++tokenCalls);
    };
    boost::asio::io_context loop;

    template <class Body> auto run(Body body) { return runBlocking(loop, std::move(body)); }

    // The error a call ends with, as its type and sentence.
    template <class Call> std::string failureOf(Call call) {
        try {
            run(call);
        } catch (const Error& error) {
            return error.typeName() + ": " + error.userMessage();
        }
        return "no error";
    }

    static FakeResponse page(const nlohmann::json& body) { return FakeResponse::json(200, body.dump()); }

    // Answers by the request's path and query, in the order the script lists them.
    void script(std::map<std::string, FakeResponse> answers) {
        std::lock_guard lock(mutex);
        answer = [answers = std::move(answers)](const FakeRequest& request) {
            auto found = answers.find(request.target);
            if (found == answers.end())
                return FakeResponse::json(599, "{\"unexpected\":\"" + request.target + "\"}");
            return found->second;
        };
    }

    static std::string queryOf(const FakeRequest& request) {
        auto mark = request.target.find('?');
        return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    }
};

} // namespace tolmo::testing
