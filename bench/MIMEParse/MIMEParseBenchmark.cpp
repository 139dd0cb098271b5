// Parse throughput over a generated mailbox of about 100 MB: small text messages, HTML newsletters and
// messages with large base64 attachments, then the reading pane's and the message list's work per message.
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MessageDate.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Random characters shaped like the encoding of `bytes` bytes. The count is rounded up to whole
// groups of four and no padding is written: 1,000,000 bytes give 333,334 groups, or 1,333,336
// characters. Line breaks come on top of that.
std::string base64Lines(std::size_t bytes, std::mt19937& random) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(bytes * 4 / 3 + bytes / 38);
    std::size_t characters = (bytes + 2) / 3 * 4;
    for (std::size_t i = 0; i < characters; ++i) {
        out.push_back(alphabet[random() % 64]);
        if (i % 76 == 75)
            out += "\r\n";
    }
    // Ends the last, usually shorter line, so a boundary can be appended directly.
    return out + "\r\n";
}

// Twelve words to a line. A count divisible by 12, such as 180 or 600, ends in a line break;
// others, such as 30 or 100, end in a space, so the caller must add the break before a boundary.
// Some words are not ASCII, so the text has more bytes than characters.
std::string words(std::size_t count, std::mt19937& random) {
    static const char* vocabulary[] = {"meeting", "quarterly", "the",      "report",  "café",
                                       "please",  "review",    "attached", "numbers", "and",
                                       "thanks",  "für",       "schedule", "tomorrow"};
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += vocabulary[random() % std::size(vocabulary)];
        out += (i % 12 == 11) ? "\r\n" : " ";
    }
    return out;
}

// The fields give the parsers more than plain text to handle: a folded Received line, an encoded
// sender name, and quoted names whose commas must not split the address list. Both arguments go in
// as they are, so they must already be valid header text. The closing blank line lets callers
// append the body at once.
std::string headers(const std::string& subject, const std::string& contentType) {
    return "Received: from mx.example.com (mx.example.com [192.0.2.1]) by mail.example.org\r\n"
           "\twith ESMTPS id abc123 for <ann@example.org>; Mon, 5 Feb 2024 09:30:00 +0100\r\n"
           "From: =?utf-8?Q?J=C3=B6rg_M=C3=BCller?= <joerg@example.com>\r\n"
           "To: Ann Lee <ann@example.org>, \"Bob, Jr.\" <bob@example.org>\r\n"
           "Cc: \"Lee, Carol\" <carol@example.org>\r\n"
           "Subject: " +
           subject +
           "\r\n"
           "Date: Mon, 5 Feb 2024 09:30:00 +0100\r\n"
           "Message-ID: <1234.5678@example.com>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: " +
           contentType + "\r\n\r\n";
}

std::string smallText(std::mt19937& random) {
    return headers("=?utf-8?B?UXVhcnRhbHNiZXJpY2h0?=", "text/plain; charset=utf-8") + words(180, random);
}

std::string newsletter(std::mt19937& random) {
    std::string html = "<html><head><style>td { color: #333 }</style><title>News</title></head><body><table>";
    for (int row = 0; row < 60; ++row) {
        // The row number makes the links differ, while the image address repeats.
        html += "<tr><td style=\"padding: 4px\"><a href=\"https://example.com/item/" + std::to_string(row) +
                "\"><img src=\"https://example.com/i.png\" width=80></a></td><td><p>" + words(30, random) +
                "&nbsp;&amp; more</p></td></tr>\r\n";
    }
    html += "</table></body></html>";
    return headers("Weekly news", "multipart/alternative; boundary=\"alt-boundary\"") +
           "--alt-boundary\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\n" +
           words(600, random) +
           "=\r\nend\r\n--alt-boundary\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html +
           "\r\n--alt-boundary--\r\n";
}

// The file name comes in two forms, a plain name parameter and a percent-encoded filename* one.
// The closing boundary needs no line break of its own because base64Lines ends with one.
std::string withAttachment(std::mt19937& random, std::size_t attachmentBytes) {
    return headers("Report", "multipart/mixed; boundary=\"mixed-boundary\"") +
           "--mixed-boundary\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + words(100, random) +
           "\r\n--mixed-boundary\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
           "Content-Disposition: attachment; filename*=utf-8''r%C3%A9port.pdf\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(attachmentBytes, random) + "--mixed-boundary--\r\n";
}

const std::vector<std::string>& mailbox() {
    // Built on the first call and kept until the program ends, so the benchmarks share one mailbox
    // and may hold references into it.
    static const std::vector<std::string> messages = [] {
        // The fixed seed gives repeated runs of the same build the same messages to parse.
        std::mt19937 random(42);
        std::vector<std::string> out;
        // This makes 12,000 small messages, 2,000 newsletters and 40 attachments of a million
        // bytes before encoding: 14,040 messages. Multiples of 300 are multiples of 6 too, so i =
        // 0 adds one of each kind.
        for (int i = 0; i < 12000; ++i) {
            out.push_back(smallText(random));
            if (i % 6 == 0)
                out.push_back(newsletter(random));
            if (i % 300 == 0)
                out.push_back(withAttachment(random, 1000000));
        }
        return out;
    }();
    return messages;
}

std::int64_t totalBytes(const std::vector<std::string>& messages) {
    std::int64_t total = 0;
    for (const std::string& message : messages)
        total += static_cast<std::int64_t>(message.size());
    return total;
}

void ParseMailbox(benchmark::State& state) {
    // Fetched before the timed loop, so generating the mailbox is not measured.
    const auto& messages = mailbox();
    for (auto _ : state) {
        for (const std::string& raw : messages) {
            // One iteration is a pass over the whole mailbox, and the time includes destroying
            // each message as well as parsing it.
            tolmo::MIMEMessage message(tolmo::bytesOf(raw));
            // Using a result of the parse keeps the compiler from dropping the work.
            benchmark::DoNotOptimize(message.root.children.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(messages));
    state.counters["messages"] = static_cast<double>(messages.size());
}
BENCHMARK(ParseMailbox)->Unit(benchmark::kMillisecond);

// What the message list and the reading pane ask of every parsed message.
void PreviewAndBody(benchmark::State& state) {
    const auto& messages = mailbox();
    // Parsed ahead of the timed loop, so only the three questions below are measured, asked of the
    // same objects in each iteration.
    std::vector<tolmo::MIMEMessage> parsed;
    parsed.reserve(messages.size());
    for (const std::string& raw : messages)
        parsed.emplace_back(tolmo::bytesOf(raw));
    for (auto _ : state) {
        for (const tolmo::MIMEMessage& message : parsed) {
            benchmark::DoNotOptimize(message.preview());
            benchmark::DoNotOptimize(message.readableHTML());
            benchmark::DoNotOptimize(message.hasAttachments());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parsed.size()));
}
BENCHMARK(PreviewAndBody)->Unit(benchmark::kMillisecond);

// The message list's fields of every message, read from its header block as the mail engine stores them.
void ListFields(benchmark::State& state) {
    const auto& messages = mailbox();
    // Joins the shown addresses into one line, as for To and Cc. A missing field is parsed as
    // empty text, and the separator is added only once something has been written, so the line
    // never starts with a comma.
    const auto shownList = [](const tolmo::MIMEHeaders& headers, std::string_view name) {
        std::string text;
        for (const tolmo::MailAddress& address : tolmo::AddressList::parse(headers[name].value_or(""))) {
            if (!text.empty())
                text += ", ";
            text += address.shown();
        }
        return text;
    };
    for (auto _ : state) {
        for (const std::string& raw : messages) {
            // Only the header block goes to MIMEHeaders, so a large attachment is not parsed along
            // with the fields.
            tolmo::Bytes block = tolmo::MIMEPart::headerBlock(tolmo::bytesOf(raw));
            tolmo::MIMEHeaders headers(tolmo::textOf(block));
            benchmark::DoNotOptimize(headers.decoded("Subject"));
            benchmark::DoNotOptimize(tolmo::AddressList::parse(headers["From"].value_or("")));
            benchmark::DoNotOptimize(shownList(headers, "To"));
            benchmark::DoNotOptimize(shownList(headers, "Cc"));
            benchmark::DoNotOptimize(tolmo::MessageDate::parse(headers["Date"].value_or("")));
        }
    }
    // Counts messages, not bytes, since the work here depends on the header fields and not on the
    // size of the bodies.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
}
BENCHMARK(ListFields)->Unit(benchmark::kMillisecond);

void ParseLargeMultipart(benchmark::State& state) {
    // A generator of its own keeps this message independent of whether the mailbox was built
    // before.
    std::mt19937 random(7);
    // 20,000,000 bytes become about 27.4 MB of base64 lines, so nearly all the time goes to a
    // single part and the cost per message hardly shows.
    std::string raw = withAttachment(random, 20000000);
    for (auto _ : state) {
        tolmo::MIMEMessage message(tolmo::bytesOf(raw));
        benchmark::DoNotOptimize(message.root.children.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(raw.size()));
}
BENCHMARK(ParseLargeMultipart)->Unit(benchmark::kMillisecond);

} // namespace
