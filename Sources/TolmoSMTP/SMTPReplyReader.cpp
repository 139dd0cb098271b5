#include "TolmoSMTP/SMTPReplyReader.h"

#include "TolmoSMTP/SMTPTransportError.h"

#include <unicode/unistr.h>

namespace tolmo {
namespace {

std::string repairedUTF8(std::string_view bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
        .toUTF8String(text);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length in bytes of the UTF-8 sequence that begins with `lead` (repaired text is always well formed).
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

void SMTPReplyReader::append(std::string_view bytes) {
    buffered_.append(bytes);
}

std::optional<SMTPReply> SMTPReplyReader::nextReply() {
    for (;;) {
        auto end = buffered_.find("\r\n", start_);
        if (end == std::string::npos) {
            // One byte more than a line may hold can be the CR of its line end.
            if (buffered_.size() - start_ > maxLineBytes + 1)
                throw SMTPTransportError::replyTooLong();
            buffered_.erase(0, start_);
            start_ = 0;
            return std::nullopt;
        }
        if (end - start_ > maxLineBytes || ++linesRead_ > maxReplyLines)
            throw SMTPTransportError::replyTooLong();
        std::string line = repairedUTF8(std::string_view(buffered_).substr(start_, end - start_));
        start_ = end + 2;

        if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
            continue;
        bool last = line.size() == 3 || line[3] == ' ';
        std::size_t textStart =
            line.size() == 3 ? 3 : 3 + sequenceLength(static_cast<unsigned char>(line[3]));
        lines_.push_back(line.substr(textStart));
        if (!last)
            continue;

        SMTPReply reply{std::stoi(line.substr(0, 3)), std::move(lines_)};
        lines_.clear();
        linesRead_ = 0;
        return reply;
    }
}

} // namespace tolmo
