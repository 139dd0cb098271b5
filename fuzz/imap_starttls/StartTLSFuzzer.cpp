// The plain phase of STARTTLS over any bytes a server sends, split into reads where the input chooses:
// nothing but "S1 CAPABILITY" and then "S2 STARTTLS" is ever written, each at most once; what is handed
// to the switch is exactly the rest of the stream after the go-ahead; and the outcome is the same for
// every split into reads.
//
// Input: as SplitInput lays it out, the stream being the server's bytes.

#include "SplitInput.h"
#include "TolmoIMAP/Connection/IMAPStartTLSHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tolmo::imap;

namespace {

struct Outcome {
    std::string sent;
    bool secured = false;
    bool failed = false;
    std::size_t switchedAt = 0; // bytes read before the go-ahead's leftover
    Bytes leftover;
    bool operator==(const Outcome&) const = default;
};

Outcome negotiate(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> lengths) {
    IMAPStartTLSHandler handler;
    Outcome outcome;
    std::size_t at = 0;
    auto read = [&](std::size_t take) {
        auto piece = bytes.subspan(at, take);
        at += take;
        if (handler.step() == IMAPStartTLSHandler::Step::done)
            return;
        auto reading = handler.read(piece);
        outcome.sent += textOf(reading.toSend);
        outcome.failed = outcome.failed || reading.failure;
        if (reading.secureNow) {
            outcome.secured = true;
            outcome.leftover = reading.leftover;
            outcome.switchedAt = at - reading.leftover.size();
            // What came in later reads was never the handler's to see.
            outcome.leftover.insert(outcome.leftover.end(), bytes.begin() + at, bytes.end());
        }
    };
    for (std::uint8_t length : lengths)
        read(std::min<std::size_t>(length, bytes.size() - at));
    read(bytes.size() - at);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tolmo::fuzz::splitInput(data, size);
    if (!input)
        return 0;
    const auto [lengths, bytes] = *input;

    auto whole = negotiate(bytes, {});
    const std::string allowed[] = {"", "S1 CAPABILITY\r\n", "S2 STARTTLS\r\n",
                                   "S1 CAPABILITY\r\nS2 STARTTLS\r\n"};
    if (std::find(std::begin(allowed), std::end(allowed), whole.sent) == std::end(allowed))
        __builtin_trap();
    if (whole.secured &&
        (whole.failed || whole.sent.find("S2 STARTTLS") == std::string::npos ||
         !std::equal(whole.leftover.begin(), whole.leftover.end(), bytes.begin() + whole.switchedAt)))
        __builtin_trap();
    if (negotiate(bytes, lengths) != whole)
        __builtin_trap();
    return 0;
}
