// The time to read a message into what the reading pane shows (one parse, the sanitiser, the remote test,
// the inline parts, the attachment names, the invitation), against the message's size, for the two shapes
// mail mostly comes in: a newsletter of HTML with inline images, and a short reply with large attachments.
// Both must grow linearly; the pane waits for this on every selection.
#include "TolmoMail/Viewer/MessageContent.h"
#include "TolmoTestSupport/FileContents.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

std::string sample(const std::string& name) {
    return tolmo::testing::contents(std::filesystem::path(TOLMO_SOURCE_DIR) / "Tests/TolmoMIMETests/Data" /
                                    name);
}

// Base64 lines of 76 characters, about `bytes` of them.
std::string base64Body(std::size_t bytes) {
    const std::string line = std::string(76, 'Q') + "\r\n";
    std::string out;
    while (out.size() < bytes)
        out += line;
    return out;
}

std::string part(const std::string& headers, const std::string& body) {
    return "--b\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

std::string message(const std::string& type, const std::string& parts) {
    return "From: News <news@example.com>\r\nTo: me@example.com\r\nSubject: Weekly\r\n"
           "Date: Mon, 2 Mar 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: " +
           type + "; boundary=b\r\n\r\n" + parts + "--b--\r\n";
}

// Half HTML (the newsletter repeated, each copy naming an image and a remote one), half inline images.
std::string newsletter(std::size_t bytes) {
    const std::string copy = sample("html/newsletter.html");
    std::string html, images;
    for (std::size_t i = 0; html.size() < bytes / 2; ++i) {
        html += copy + "<img src=\"cid:image" + std::to_string(i % 20) + "@example.com\">" +
                "<img src=\"https://cdn.example.com/" + std::to_string(i) + ".png\">";
    }
    for (int i = 0; i < 20; ++i)
        images += part("Content-Type: image/png\r\nContent-ID: <image" + std::to_string(i) +
                           "@example.com>\r\nContent-Transfer-Encoding: base64",
                       base64Body(bytes / 40));
    return message("multipart/related", part("Content-Type: text/html; charset=utf-8", html) + images);
}

// A few lines of text, then four named attachments and an invitation.
std::string replyWithAttachments(std::size_t bytes) {
    std::string attachments;
    for (int i = 0; i < 4; ++i)
        attachments +=
            part("Content-Type: application/pdf; name=\"Report " + std::to_string(i) +
                     ".pdf\"\r\nContent-Disposition: attachment\r\nContent-Transfer-Encoding: base64",
                 base64Body(bytes / 4));
    const std::string calendar =
        "BEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nBEGIN:VEVENT\r\nUID:review@example.com\r\n"
        "SUMMARY:Review\r\nDTSTART:20260305T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR";
    return message("multipart/mixed",
                   part("Content-Type: text/plain; charset=utf-8", "Here are the reports.\r\n\r\nAnn") +
                       part("Content-Type: text/calendar; method=REQUEST", calendar) + attachments);
}

void read(benchmark::State& state, const std::string& raw) {
    const tolmo::ByteView bytes = tolmo::bytesOf(raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(tolmo::MessageContent::read(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
    state.SetComplexityN(static_cast<int64_t>(raw.size()));
}

void readNewsletter(benchmark::State& state) {
    read(state, newsletter(static_cast<std::size_t>(state.range(0))));
}

void readReplyWithAttachments(benchmark::State& state) {
    read(state, replyWithAttachments(static_cast<std::size_t>(state.range(0))));
}

} // namespace

BENCHMARK(readNewsletter)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Complexity(benchmark::oN);
BENCHMARK(readReplyWithAttachments)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Complexity(benchmark::oN);
