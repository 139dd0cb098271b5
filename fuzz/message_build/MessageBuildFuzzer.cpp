// Whatever the user types into a subject, a display name, the body or an attachment's name, the built
// message keeps its shape: every line ends with CR LF, no line (of a part's header too) exceeds 998
// characters, no encoded word exceeds 75, and the only failure is a refused header value. Read back by our
// own reader, its subject, sender and recipient are what was typed, but for blanks: a reader unfolds and
// trims header values, so blanks at their ends and runs of blanks where a line was folded are not kept.
#include "TolmoMIME/AddressList.h"
#include "TolmoMIME/Building/MessageBuilder.h"
#include "TolmoMIME/Building/OutgoingMessageError.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/UnicodeText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The text with every run of spaces and tabs made one space, and none at either end.
std::string blanksCollapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

void expectRead(std::string_view typed, const std::optional<std::string>& read) {
    std::string expected = blanksCollapsed(typed);
    if (expected.empty() ? read.has_value() && !blanksCollapsed(*read).empty()
                         : !read || blanksCollapsed(*read) != expected)
        std::abort();
}

// The only address of an address field, read back.
tolmo::MailAddress onlyAddress(const tolmo::MIMEMessage& message, const char* field) {
    std::vector<tolmo::MailAddress> addresses =
        tolmo::AddressList::parse(message.root.headers[field].value_or(""));
    if (addresses.size() != 1)
        std::abort();
    return addresses.front();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Fields separated by NUL: subject, display name, address, body, file name, type, message identifier.
    std::string fields[7] = {"", "", "a@example.com", "", "f", "text/plain", "<1@example.com>"};
    for (std::size_t i = 0, start = 0; i < 7 && start <= input.size(); ++i) {
        auto end = std::min(input.find('\0', start), input.size());
        if (i < 2 || i == 3 || end > start)
            fields[i] = std::string(input.substr(start, end - start));
        start = end + 1;
    }
    tolmo::OutgoingMessage message;
    message.subject = fields[0];
    message.from = tolmo::MailAddress(fields[1], fields[2]);
    message.to = {tolmo::MailAddress(fields[1], "b@example.org")};
    message.html = fields[3];
    message.attachments = {{fields[4], fields[5], tolmo::Bytes(fields[3].begin(), fields[3].end())}};
    message.messageID = fields[6];
    std::string text;
    tolmo::Bytes built;
    try {
        built = tolmo::MessageBuilder::build(message, "0D9F5D2E-3C1B-4F6A-9E2D-7A1B2C3D4E5F");
        text.assign(built.begin(), built.end());
    } catch (const tolmo::OutgoingMessageError&) {
        return 0;
    }
    // Text that is not UTF-8 is carried as bytes and read back in a fallback charset.
    if (tolmo::UnicodeText::isValidUTF8(fields[0]) && tolmo::UnicodeText::isValidUTF8(fields[1])) {
        tolmo::MIMEMessage read(built);
        expectRead(fields[0], read.root.headers.decoded("Subject"));
        tolmo::MailAddress from = onlyAddress(read, "From");
        tolmo::MailAddress to = onlyAddress(read, "To");
        if (from.address != fields[2] || to.address != "b@example.org")
            std::abort();
        expectRead(fields[1], from.name);
        expectRead(fields[1], to.name);
    }
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            std::abort();
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            std::abort();
        if (text[i] == '\n') {
            if (i - 1 - lineStart > 998)
                std::abort();
            lineStart = i + 1;
        }
    }
    auto header = std::string_view(text).substr(0, text.find("\r\n\r\n") + 2);
    // The subject's words are all the builder's own: a typed text that looks like one is encoded too.
    auto subjectStart = header.find("\r\nSubject: ") + 11;
    auto subject = header.substr(subjectStart, header.find("\r\nMessage-ID: ") - subjectStart);
    for (auto at = subject.find("=?UTF-8?B?"); at != std::string_view::npos;
         at = subject.find("=?UTF-8?B?", at + 1)) {
        auto end = subject.find("?=", at + 10);
        if (end == std::string_view::npos || end + 2 - at > 75 || end == at + 10)
            std::abort();
    }
    return 0;
}
