#pragma once

#include "TolmoIMAP/Response.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tolmo::imap {

namespace wire {
class Reader;
}

struct ParserLimits {
    // One buffered response element: a whole response, or one FETCH attribute, literals included.
    std::size_t elementBytes = 8192;
    // A literal that is not a streamed message section.
    std::size_t literalBytes = 4096;
    // The numbers of one SearchResponse or VanishedResponse; a longer answer is given in several.
    std::size_t numbersPerResponse = 4096;
};

// Turns the bytes of a server's stream into typed responses, whatever the split of the bytes into reads:
// the responses are the same for every split. Message sections are streamed as they arrive and never
// buffered whole; nothing else is buffered beyond the limits. What cannot be parsed becomes a ParseError,
// after which the parser passes over the rest of that line and goes on with the next response.
class ResponseParser {
public:
    explicit ResponseParser(ParserLimits limits = {}) : limits_(limits) {}

    // Parses what these bytes complete and appends it to `out`; incomplete bytes wait for the next call.
    void feed(std::span<const std::uint8_t> bytes, std::vector<Response>& out);
    std::vector<Response> feed(std::span<const std::uint8_t> bytes);

    // Bytes received but not yet parsed.
    std::size_t bufferedBytes() const { return buffer_.size() - position_; }

private:
    enum class State { response, fetch, streaming, search, vanished, skipLine, skipLiteral };

    bool step(std::vector<Response>& out);
    bool worthTrying(std::size_t available);
    bool stream(std::vector<Response>& out);
    bool skipLine();
    bool skipLiteral();
    void parseElement(wire::Reader& reader, std::vector<Response>& out);
    void responseStart(wire::Reader& reader, std::vector<Response>& out);
    void fetchAttribute(wire::Reader& reader, std::vector<Response>& out);
    void searchNumber(wire::Reader& reader, std::vector<Response>& out);
    void vanishedRange(wire::Reader& reader, std::vector<Response>& out);

    ParserLimits limits_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    State state_ = State::response;
    std::uint64_t remaining_ = 0; // bytes left of a streamed or skipped literal
    bool firstItem_ = false;      // the next FETCH attribute or VANISHED range is the first
    SearchResponse search_;       // numbers of a SEARCH not yet given out
    bool searchGiven_ = false;
    VanishedResponse vanished_;
    // After an element ran out of bytes: how many it needs at least, and how far the bytes have been
    // looked through for one that can end it. Retrying only then keeps a trickle of bytes linear.
    std::size_t needed_ = 0;
    std::size_t scanned_ = 0;
};

} // namespace tolmo::imap
