// One TLS connection to a real Dovecot on 127.0.0.1 (scripts/dovecot-test-server): NOOP round trips, and
// a UID FETCH of the header sections of 20,000 messages beside the codec reading the same answer from
// memory, so that what the connection layer (TLS, runner, conversation, streams) adds shows as a ratio.

#include "TolmoIMAP/ClientCodec.h"
#include "TolmoIMAP/Connection/IMAPConnector.h"
#include "TolmoIMAP/Connection/IMAPSession.h"
#include "TolmoPlatform/RunBlocking.h"
#include "TolmoPlatform/SystemClock.h"
#include "TolmoTestSupport/DovecotTestServer.h"
#include "TolmoTestSupport/TestCertificates.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <memory>

using namespace tolmo;
using namespace tolmo::imap;
namespace asio = boost::asio;

namespace {

const int messageCount = tolmo::testing::benchmarkSize(20000);

// The empty line before "Hello." ends the header section. The text after it is stored on the
// server but is not part of what the benchmarks fetch.
std::string message(int n) {
    std::string text = "Return-Path: <sender" + std::to_string(n) + "@example.org>\r\n";
    for (int hop = 0; hop < 4; ++hop)
        text += "Received: from mail" + std::to_string(hop) +
                ".example.net (mail.example.net [192.0.2.1]) by mx.example.org with ESMTPS id abc" +
                std::to_string(n) + "\r\n        for <user@example.org>; Fri, 7 Mar 2025 09:15:02 +0100\r\n";
    text += "From: \"Sender " + std::to_string(n) + "\" <sender@example.org>\r\nTo: user@example.org\r\n";
    text += "Subject: Message number " + std::to_string(n) + "\r\nDate: Fri, 7 Mar 2025 09:15:02 +0100\r\n";
    text += "Message-ID: <" + std::to_string(n) + "@example.org>\r\nMIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n\r\nHello.\r\n";
    return text;
}

// The server, one signed-in connection with INBOX selected, and the header sections as fetched.
struct Bench {
    // Declared before the connection, which is opened on this loop: members are destroyed in
    // reverse order, so the loop outlives it.
    asio::io_context loop;
    std::shared_ptr<IMAPClientConnection> connection;
    std::vector<std::pair<std::uint32_t, std::string>> headers; // UID, header section
    // Empty means the setup went through. Otherwise the connection is still null, so each
    // benchmark must test this before using it.
    std::string failure;

    // Opens the connection, fills INBOX, selects it and fetches the headers once, all before any
    // timing. A server that did not start is recorded rather than thrown, so that the benchmarks
    // can report it.
    Bench() {
        const auto& server = testing::DovecotTestServer::shared();
        if (server.tls == 0) {
            failure = "scripts/dovecot-test-server did not start";
            return;
        }
        IMAPConnector connector{
            "127.0.0.1", server.tls, TransportSecurity::tls,
            []() -> asio::awaitable<MailCredential> {
                co_return PasswordCredential{"tolmo", "test-password"};
            },
            IMAPPipeline(ChannelOpener::network(),
                         TLSClient::trusting(testing::TestCertificates::shared().authority),
                         std::make_shared<SystemClock>())};
        runBlocking(loop, [&]() -> asio::awaitable<void> {
            connection = (co_await connector.open()).connection;
            // Appended before the folder is selected, one awaited command at a time, so that the
            // selection starts with all the messages in place.
            for (int n = 1; n <= messageCount; ++n) {
                auto text = message(n);
                // IMAP announces the length of a literal ahead of its bytes, so the size must be
                // exactly that of the text sent.
                AppendDescription description{{}, {}, text.size(), false};
                co_await connection->append(bytesOf(text), std::move(description), bytesOf("INBOX"));
            }
            // The selection lasts as long as the connection leaves it, so the benchmarks can fetch
            // without selecting again.
            Command select = SelectCommand{SelectCommand::Mode::select, bytesOf("INBOX")};
            co_await IMAPSession::run(*connection, std::move(select));
            std::uint32_t uid = 0;
            // Relies on the UID of a message arriving before its section starts; in the other
            // order a header would be stored under the previous message's UID. A section can come
            // in several pieces, so the bytes are appended to the entry that StreamingBegin made.
            co_await IMAPSession::run(*connection, headerFetch(), [&](const Response& response) {
                if (const auto* attribute = std::get_if<FetchAttributeEvent>(&response)) {
                    if (const auto* found = std::get_if<UIDAttribute>(&attribute->attribute))
                        uid = found->uid;
                } else if (std::holds_alternative<StreamingBegin>(response)) {
                    headers.emplace_back(uid, std::string());
                } else if (const auto* bytes = std::get_if<StreamingBytes>(&response)) {
                    headers.back().second += textOf(bytes->bytes);
                }
            });
        });
    }

    // Used by the setup and by the timed fetch, so both ask for the same answer. The peek form
    // leaves the \Seen flag alone, so repeated fetches change nothing on the server.
    static Command headerFetch() {
        return UIDFetchCommand{SequenceSet::all(),
                               {FetchItem{FetchItem::Kind::bodyPeek, Section{Section::Kind::header, {}, {}}}},
                               std::nullopt};
    }

    // The answer as the server writes it, for the codec to read from memory.
    std::string answer() const {
        // Numbers the messages from 1 in the order they came. The number in braces must be the
        // exact byte count, since the codec finds the end of a header by it: a 300-byte header of
        // UID 7 in first place begins "* 1 FETCH (UID 7 BODY[HEADER] {300}".
        std::string all;
        int number = 0;
        for (const auto& [uid, header] : headers)
            all += "* " + std::to_string(++number) + " FETCH (UID " + std::to_string(uid) +
                   " BODY[HEADER] {" + std::to_string(header.size()) + "}\r\n" + header + ")\r\n";
        return all + "A9 OK Fetch completed.\r\n";
    }
};

// Built on the first call and shared by all three benchmarks, so the messages are appended once.
// Each benchmark calls it before its loop, which keeps the setup out of the timing.
Bench& bench() {
    static Bench instance;
    return instance;
}

void noopRoundTrips(benchmark::State& state) {
    auto& b = bench();
    if (!b.failure.empty())
        return state.SkipWithError(b.failure.c_str());
    // Each NOOP is awaited before the next is sent, so the rate follows the latency of a single
    // command and nothing is pipelined.
    for (auto _ : state)
        runBlocking(b.loop, [&]() -> asio::awaitable<void> {
            co_await IMAPSession::run(*b.connection, NoopCommand{});
        });
    state.counters["round trips/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Most of a round trip can be waiting for the server, which CPU time would not show.
BENCHMARK(noopRoundTrips)->UseRealTime()->MinTime(2);

void headerFetchOverTLS(benchmark::State& state) {
    auto& b = bench();
    if (!b.failure.empty())
        return state.SkipWithError(b.failure.c_str());
    // The size of the rebuilt answer, not of the encrypted traffic: the benchmark from memory
    // counts the same bytes, so the two rates can be compared directly.
    const auto wireBytes = b.answer().size();
    std::size_t sections = 0;
    for (auto _ : state) {
        sections = 0;
        runBlocking(b.loop, [&]() -> asio::awaitable<void> {
            co_await IMAPSession::run(*b.connection, Bench::headerFetch(), [&](const Response& response) {
                // Adds 1 for each finished section and 0 for any other response. The header bytes
                // are dropped, so gathering them is not part of the time.
                sections += std::holds_alternative<StreamingEnd>(response);
            });
        });
    }
    // The count starts again in every iteration, so this checks the last one.
    if (sections != std::size_t(messageCount))
        state.SkipWithError("not every header came");
    state.SetBytesProcessed(std::int64_t(state.iterations() * wireBytes));
}
BENCHMARK(headerFetchOverTLS)->UseRealTime()->Unit(benchmark::kMillisecond);

void headerFetchFromMemory(benchmark::State& state) {
    auto& b = bench();
    if (!b.failure.empty())
        return state.SkipWithError(b.failure.c_str());
    const auto answer = b.answer();
    // Responses can straddle two pieces, so one codec must read all the pieces of an answer in
    // order. Each iteration starts a new codec, with nothing left over from the last.
    constexpr std::size_t readSize = 64 * 1024;
    // Kept outside the loop and cleared before each read, so that its memory is reused. Without
    // the clearing, earlier responses would be counted again.
    std::vector<Response> responses;
    for (auto _ : state) {
        ClientCodec codec;
        std::size_t sections = 0;
        for (std::size_t at = 0; at < answer.size(); at += readSize) {
            responses.clear();
            codec.read(spanOf(std::string_view(answer).substr(at, readSize)), responses);
            for (const auto& response : responses)
                sections += std::holds_alternative<StreamingEnd>(response);
        }
        benchmark::DoNotOptimize(sections);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * answer.size()));
}
BENCHMARK(headerFetchFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
