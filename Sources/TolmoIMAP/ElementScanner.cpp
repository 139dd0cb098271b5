#include "TolmoIMAP/ElementScanner.h"

namespace tolmo::imap::wire {
namespace {

// The longest head of a response that is not parsed whole ("* 4294967295 UIDFETCH ("): tried at every call.
constexpr std::size_t headBytes = 64;

bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::uint64_t> literalHeaderBefore(std::span<const std::uint8_t> bytes, std::size_t lineFeed) {
    std::size_t end = lineFeed;
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    if (end == 0 || bytes[end - 1] != '}')
        return std::nullopt;
    std::size_t digitsEnd = end - 1;
    if (digitsEnd > 0 && bytes[digitsEnd - 1] == '+')
        --digitsEnd;
    // At most the 20 digits of the largest size: a skipped line keeps only its last few bytes between reads,
    // and a longer header would then be seen or not by where the reads split it.
    std::size_t digitsBegin = digitsEnd;
    while (digitsBegin > 0 && isDigit(bytes[digitsBegin - 1]) && digitsEnd - digitsBegin < 20)
        --digitsBegin;
    if (digitsBegin == digitsEnd || digitsBegin == 0 || bytes[digitsBegin - 1] != '{')
        return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = digitsBegin; i < digitsEnd; ++i) {
        std::uint64_t digit = bytes[i] - '0';
        if (size > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        size = size * 10 + digit;
    }
    return size;
}

bool ElementScanner::worthTrying(std::span<const std::uint8_t> element, std::size_t literalLimit) {
    while (at_ < element.size()) {
        bool mayEnd = false;
        if (literalLeft_ > 0) {
            std::size_t take = std::size_t(std::min<std::uint64_t>(literalLeft_, element.size() - at_));
            at_ += take;
            literalLeft_ -= take;
            mayEnd = literalLeft_ == 0 && mode_ == Mode::list && depth_ == 0;
        } else if (std::uint8_t c = element[at_++]; quoted_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                quoted_ = false;
                mayEnd = mode_ == Mode::list && depth_ == 0;
            } else if (c == '\n') {
                quoted_ = false; // a broken quoted string, which the parser refuses
                mayEnd = true;
            }
        } else {
            switch (c) {
            case '"':
                quoted_ = true;
                break;
            case '(':
                ++depth_;
                break;
            case ')':
                if (depth_ > 0)
                    --depth_;
                mayEnd = mode_ == Mode::list && depth_ == 0;
                break;
            case ' ':
                // A run of blanks is one place to try: a try there passes over all of them.
                mayEnd = mode_ == Mode::list && depth_ == 0 && !afterBlank_;
                break;
            case '\n':
                mayEnd = lineEnd(element, literalLimit);
                break;
            default:
                break;
            }
            afterBlank_ = c == ' ';
        }
        if (mayEnd && at_ >= needed_)
            return true;
    }
    return mode_ == Mode::line && element.size() <= headBytes && element.size() >= needed_;
}

bool ElementScanner::lineEnd(std::span<const std::uint8_t> element, std::size_t literalLimit) {
    std::optional<std::uint64_t> literal = literalHeaderBefore(element, at_ - 1);
    if (!literal)
        return true;
    literalLeft_ = *literal;
    bool first = !sawLiteral_;
    sawLiteral_ = true;
    if (*literal > literalLimit)
        return true; // refused at its header, unless the header is a section's, which is streamed
    if (mode_ == Mode::list)
        return depth_ == 0; // a section's bytes are streamed from here; a literal value ends the attribute
    // Text that merely ends in "{n}" ends the response here; later literals of one response (LIST and
    // STATUS data) are tried only as the bytes double, so that a chain of them is not parsed once per link.
    return first || at_ >= 2 * lastTry_;
}

} // namespace tolmo::imap::wire
