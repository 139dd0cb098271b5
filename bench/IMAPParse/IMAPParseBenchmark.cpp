// Parsing the answers of fetches of 20,000 messages, read in 64 KiB pieces as from a socket: a header fetch
// (about 50 MB, mostly streamed section bytes; also assembled into messages) and a metadata fetch with
// ENVELOPE and BODYSTRUCTURE (about 16 MB, all of it parsed), each beside a plain scan of the same bytes for
// line ends that skips literals: the ratio is what the parser costs over merely finding where each response
// ends.
//
// The recorded pair reads what the local test Dovecot really sent for such a metadata fetch, made by
// bench/IMAPParse/record-dovecot-stream into dovecot-metadata.imap beside this benchmark (or the file that
// TOLMO_RECORDED_METADATA names); without the file the pair is skipped.

#include "MetadataStream.h"
#include "TolmoIMAP/Answers/FetchAssembler.h"
#include "TolmoIMAP/ResponseParser.h"
#include "TolmoIMAP/Server/IMAPCommandBuilder.h"
#include "TolmoTestSupport/BenchmarkSize.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace tolmo::imap;

namespace {

const int messageCount = tolmo::testing::benchmarkSize(20000);
constexpr std::size_t readSize = 64 * 1024;

std::string header(int n) {
    std::string text = "Return-Path: <sender" + std::to_string(n) + "@example.org>\r\n";
    for (int hop = 0; hop < 8; ++hop)
        text += "Received: from mail" + std::to_string(hop) +
                ".example.net (mail.example.net [192.0.2.1]) by mx.example.org with ESMTPS id abc" +
                std::to_string(n) + "\r\n        for <user@example.org>; Fri, 7 Mar 2025 09:15:02 +0100\r\n";
    text += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.net; s=s1; "
            "h=from:to:subject:date;\r\n"
            "        bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=; b=" +
            std::string(300, 'Q') + "\r\n";
    text += "From: \"Sender " + std::to_string(n) + "\" <sender@example.org>\r\nTo: user@example.org\r\n";
    text += "Subject: Message number " + std::to_string(n) + "\r\nDate: Fri, 7 Mar 2025 09:15:02 +0100\r\n";
    text += "Message-ID: <" + std::to_string(n) + "@example.org>\r\nMIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/alternative; boundary=\"b" + std::to_string(n) + "\"\r\n\r\n";
    return text;
}

const std::string& fetchStream() {
    static const std::string stream = [] {
        std::string all;
        for (int n = 1; n <= messageCount; ++n) {
            std::string h = header(n);
            all += "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n + 1000) +
                   " FLAGS (\\Seen $Work) INTERNALDATE \"07-Mar-2025 09:15:02 +0100\" RFC822.SIZE 48213 "
                   "X-GM-MSGID 1827364554433221100 X-GM-THRID 1827364554433221100 BODYSTRUCTURE "
                   "((\"TEXT\" \"PLAIN\" (\"CHARSET\" \"UTF-8\") NIL NIL \"QUOTED-PRINTABLE\" 1234 40 NIL "
                   "NIL NIL "
                   "NIL)(\"TEXT\" \"HTML\" (\"CHARSET\" \"UTF-8\") NIL NIL \"QUOTED-PRINTABLE\" 5678 90 NIL "
                   "NIL NIL "
                   "NIL) \"ALTERNATIVE\" (\"BOUNDARY\" \"b\") NIL NIL NIL) BODY[HEADER] {" +
                   std::to_string(h.size()) + "}\r\n" + h + ")\r\n";
        }
        all += "A7 OK Fetch completed.\r\n";
        return all;
    }();
    return stream;
}

// `Reader` is made for each run and given every response, as the fetch operations give theirs to an
// assembler; by default nothing reads them.
struct Unread {
    void apply(const Response&) {}
};

template <typename Reader = Unread>
void parse(
    benchmark::State& state, const std::string& stream, int messages = messageCount,
    const std::function<Reader()>& made = [] { return Reader(); }) {
    std::size_t responses = 0;
    for (auto _ : state) {
        ResponseParser parser;
        Reader reader = made();
        std::vector<Response> out;
        for (std::size_t at = 0; at < stream.size(); at += readSize) {
            out.clear();
            parser.feed(spanOf(std::string_view(stream).substr(at, readSize)), out);
            responses += out.size();
            for (const Response& response : out)
                reader.apply(response);
        }
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(reader);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * messages, benchmark::Counter::kIsRate);
    state.counters["events/s"] = benchmark::Counter(double(responses), benchmark::Counter::kIsRate);
}

// Every line end found with memchr; a line that ends in a literal header "{n}" is followed by n bytes that
// are stepped over.
void scan(benchmark::State& state, const std::string& stream) {
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* begin = stream.data();
        const char* at = begin;
        const char* end = begin + stream.size();
        while (const char* lineFeed =
                   static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)))) {
            ++lines;
            at = lineFeed + 1;
            const char* close = lineFeed - (lineFeed > begin && lineFeed[-1] == '\r' ? 2 : 1);
            if (close > begin && *close == '}') {
                const char* digits = close;
                while (digits > begin && digits[-1] >= '0' && digits[-1] <= '9')
                    --digits;
                if (digits > begin && digits[-1] == '{')
                    at = std::min(end, at + std::strtoull(digits, nullptr, 10));
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}

const std::string& metadata() {
    static const std::string stream = tolmo::imap::bench::metadataStream(messageCount);
    return stream;
}

// A BODYSTRUCTURE of `bytes` arriving 16 bytes at a time: the time grows with the size, not its square.
void parseTrickledStructure(benchmark::State& state) {
    std::string structure = "(";
    for (int n = 0; structure.size() < std::size_t(state.range(0)); ++n)
        structure += "(\"application\" \"pdf\" (\"name\" \"scan-" + std::to_string(n) +
                     ".pdf\") NIL NIL \"base64\" 48213 NIL (\"attachment\" NIL) NIL NIL)";
    std::string stream = "* 1 FETCH (UID 4 BODYSTRUCTURE " + structure + " \"mixed\") FLAGS ())\r\n";
    for (auto _ : state) {
        ResponseParser parser;
        std::vector<Response> out;
        for (std::size_t at = 0; at < stream.size(); at += 16)
            parser.feed(spanOf(std::string_view(stream).substr(at, 16)), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}

struct Recorded {
    std::string stream;
    int messages = 0;
};

const Recorded& recorded() {
    static const Recorded file = [] {
        Recorded read;
        const char* named = std::getenv("TOLMO_RECORDED_METADATA");
        std::ifstream in(named ? named : TOLMO_RECORDED_METADATA_DEFAULT, std::ios::binary);
        read.stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ResponseParser parser;
        std::vector<Response> out;
        parser.feed(spanOf(std::string_view(read.stream)), out);
        read.messages = int(std::count_if(out.begin(), out.end(), [](const Response& response) {
            return std::holds_alternative<FetchStart>(response);
        }));
        return read;
    }();
    return file;
}

bool skippedWithoutRecording(benchmark::State& state) {
    if (!recorded().stream.empty())
        return false;
    state.SkipWithError("no recorded stream: run bench/IMAPParse/record-dovecot-stream first");
    return true;
}

void parseRecordedMetadataFetch(benchmark::State& state) {
    if (!skippedWithoutRecording(state))
        parse(state, recorded().stream, recorded().messages);
}
void scanRecordedMetadataFetch(benchmark::State& state) {
    if (!skippedWithoutRecording(state))
        scan(state, recorded().stream);
}

void parseHeaderFetch(benchmark::State& state) {
    parse(state, fetchStream());
}
// The header fetch read into messages as the header sync reads it: what gathering the answers by UID costs
// over the parse alone.
void assembleHeaderFetch(benchmark::State& state) {
    const UIDFetchCommand command{SequenceSet{{SequenceRange{1001, std::uint32_t(1000 + messageCount)}}},
                                  IMAPCommandBuilder::headerAttributes(true), std::nullopt};
    parse<FetchAssembler>(state, fetchStream(), messageCount, [&command] { return FetchAssembler(command); });
}
void scanHeaderFetch(benchmark::State& state) {
    scan(state, fetchStream());
}
void parseMetadataFetch(benchmark::State& state) {
    parse(state, metadata());
}
void scanMetadataFetch(benchmark::State& state) {
    scan(state, metadata());
}

} // namespace

BENCHMARK(parseHeaderFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(assembleHeaderFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(scanHeaderFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(parseMetadataFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(scanMetadataFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(parseRecordedMetadataFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(scanRecordedMetadataFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(parseTrickledStructure)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);
