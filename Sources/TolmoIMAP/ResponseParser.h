#pragma once

#include "TolmoIMAP/ElementScanner.h"
#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/WireReader.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tolmo::imap {

// The limits bound memory against a hostile server; real mail never meets them (a BODYSTRUCTURE of 200
// attachments is about 24 KB, an ENVELOPE of 300 recipients 13 KB, FLAGS of several hundred keywords 15 KB).
struct ParserLimits {
    static constexpr std::size_t defaultElementBytes = 2 * 1024 * 1024;
    static constexpr std::size_t defaultLiteralBytes = 1024 * 1024;
    static constexpr std::size_t defaultNumbersPerResponse = 4096;

    // One buffered response element: a whole response, or one FETCH attribute, literals included.
    std::size_t elementBytes = defaultElementBytes;
    // A literal that is not a streamed message section.
    std::size_t literalBytes = defaultLiteralBytes;
    // The numbers of one SearchResponse or VanishedResponse; a longer answer is given in several.
    std::size_t numbersPerResponse = defaultNumbersPerResponse;
};

// Turns the bytes of a server's stream into typed responses, whatever the split of the bytes into reads:
// the responses are the same for every split. Message sections are streamed as they arrive and never
// buffered whole; nothing else is buffered beyond the limits, and the work stays linear in the bytes.
//
// Recovery from what cannot be parsed:
// - Outside a FETCH, the response becomes a ParseError.
// - Inside a FETCH (after its FetchStart), the message's response ends with a FetchFailedEnd carrying its
//   number, its UID when one was read before the fault, and the reason, in place of FetchEnd; the events
//   already given for it are not taken back. The layers above log it, pass over that message and go on.
// Either way the parser then passes over the rest of that line, with the bytes of any literal whose header
// ends a line on the way (a message section after the fault is passed over, not streamed), and goes on with
// the next response. An element larger than its limit is such a fault.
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

    void parse(std::span<const std::uint8_t> bytes, std::vector<Response>& out);
    bool step(std::vector<Response>& out);
    void fail(std::string reason, std::vector<Response>& out);
    bool stream(std::vector<Response>& out);
    bool skipLine();
    bool skipLiteral();
    void parseElement(wire::Reader& reader, std::vector<Response>& out);
    void responseStart(wire::Reader& reader, std::vector<Response>& out);
    void fetchAttribute(wire::Reader& reader, std::vector<Response>& out);
    void searchNumber(wire::Reader& reader, std::vector<Response>& out);
    void vanishedRange(wire::Reader& reader, std::vector<Response>& out);

    ParserLimits limits_;
    std::vector<std::uint8_t> buffer_;   // bytes left unparsed by the last feed
    std::span<const std::uint8_t> data_; // during a feed: the bytes being parsed
    std::size_t position_ = 0;           // where in them parsing is
    State state_ = State::response;
    std::uint64_t remaining_ = 0; // bytes left of a streamed or skipped literal
    bool firstItem_ = false;      // the next FETCH attribute or VANISHED range is the first
    FetchFailedEnd fetch_;        // where the FETCH being read is, should it fail
    SearchResponse search_;       // numbers of a SEARCH not yet given out
    bool searchGiven_ = false;    // a piece of this SEARCH was given out
    VanishedResponse vanished_;   // ranges of a VANISHED not yet given out
    bool vanishedGiven_ = false;  // a piece of this VANISHED was given out
    // Watches the element that last ran out of bytes, until it is parsed.
    std::optional<wire::ElementScanner> scanner_;
    wire::ValueTree structureTree_; // kept between structures so that reading one allocates little
};

} // namespace tolmo::imap
