#pragma once

// What a composer under test is handed besides the library: an editor page that gives what was typed, and
// the way to a submission server of the tests.

#include "TolmoCompose/ComposerModel.h"
#include "TolmoCompose/EditorBridge.h"
#include "TolmoSMTP/NetworkSMTPTransport.h"
#include "TolmoTestSupport/TestCertificates.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace tolmo::testing {

// An editor page that hands over what was typed, or fails like a page that is not there yet.
struct TypedEditor final : EditorBridge {
    std::optional<std::string> text;
    explicit TypedEditor(std::optional<std::string> text) : text(std::move(text)) {}
    void format(std::string_view, std::optional<std::string_view>) override {}
    boost::asio::awaitable<std::string> html() override {
        if (!text)
            throw std::runtime_error("The page has not loaded.");
        co_return *text;
    }
};

// Connects to a submission server of the tests, trusting the tests' certificate authority.
inline ComposerModel::OpenTransport toServer(std::uint16_t port, std::string host = "localhost") {
    return [port, host]() -> boost::asio::awaitable<std::unique_ptr<SMTPTransport>> {
        NetworkSMTPTransport::Options options{TestCertificates::shared().authority, nullptr, {}};
        co_return co_await NetworkSMTPTransport::open(host, port, options);
    };
}

} // namespace tolmo::testing
