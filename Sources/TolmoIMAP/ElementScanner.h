#pragma once

// When an element of the response parser runs out of bytes, it is parsed again only once the bytes that
// arrived since could end it. Parsing again at every byte that might end it would make an element of a
// megabyte that trickles in cost a megabyte per byte; this scanner looks at each byte once and keeps the
// count of tries of one element small whatever its shape. Used only inside the response parser.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tolmo::imap::wire {

// The size of the literal whose header "{n}" (or "{n+}", "~{n}") ends the line whose line feed is at
// `lineFeed` in `bytes`; none when the line ends otherwise. A size too large to count is the largest.
std::optional<std::uint64_t> literalHeaderBefore(std::span<const std::uint8_t> bytes, std::size_t lineFeed);

class ElementScanner {
public:
    enum class Mode {
        // A whole response: it ends at a line end that is not a literal header.
        line,
        // One FETCH attribute, SEARCH number or VANISHED range: it may end at a blank, a ")", a closing quote
        // or the end of a literal outside any parenthesised list, or at a line end.
        list,
    };

    // Watches an element whose try with `available` bytes needed at least `needed`.
    ElementScanner(Mode mode, std::size_t available, std::size_t needed)
        : mode_(mode), lastTry_(available), needed_(needed) {}

    // After another try that ran out of bytes.
    void tried(std::size_t available, std::size_t needed) {
        lastTry_ = available;
        needed_ = needed;
    }

    // Looks through the bytes of the element that arrived since the last call; true when a try may succeed.
    bool worthTrying(std::span<const std::uint8_t> element, std::size_t literalLimit);

private:
    bool lineEnd(std::span<const std::uint8_t> element, std::size_t literalLimit);

    Mode mode_;
    std::size_t lastTry_;
    std::size_t needed_;
    std::size_t at_ = 0;            // bytes of the element looked at
    std::uint64_t literalLeft_ = 0; // bytes of a literal still to pass over
    std::size_t depth_ = 0;
    bool quoted_ = false;
    bool escaped_ = false;
    bool afterBlank_ = false;
    bool sawLiteral_ = false;
};

} // namespace tolmo::imap::wire
