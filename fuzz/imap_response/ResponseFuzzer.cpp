// The response parser over any bytes, split at points the input chooses: it must not crash, hang or
// overflow, and every split must give the same responses as one read, and the client codec (which has
// written nothing, so holds no literal and awaits no challenge) the same as the parser. The stream is ended
// with a line end: the parser may notice a malformed response only once a byte arrives that could end it.
// A split read may still hold an element back where one read already found it malformed (when that line
// end makes a literal header, the element waits for the literal's bytes): then its responses so far are
// the first of those one read gave.
//
// Input: as SplitInput lays it out, the stream being the server's bytes.

#include "SplitInput.h"
#include "TolmoIMAP/ClientCodec.h"
#include "TolmoIMAP/ResponseParser.h"
#include "TolmoIMAPTests/JoinedChunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tolmo::imap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tolmo::fuzz::splitInput(data, size);
    if (!input)
        return 0;
    const auto lengths = input->lengths;
    Bytes stream(input->stream.begin(), input->stream.end());
    stream.push_back('\r');
    stream.push_back('\n');
    std::span<const std::uint8_t> bytes(stream);

    ResponseParser whole;
    std::vector<Response> expected = test::joinedChunks(whole.feed(bytes));

    ResponseParser pieces;
    ClientCodec codec;
    std::vector<Response> got, routed;
    std::size_t at = 0;
    for (std::uint8_t length : lengths) {
        std::size_t take = std::min<std::size_t>(length, bytes.size() - at);
        pieces.feed(bytes.subspan(at, take), got);
        codec.read(bytes.subspan(at, take), routed);
        at += take;
    }
    pieces.feed(bytes.subspan(at), got);
    codec.read(bytes.subspan(at), routed);
    got = test::joinedChunks(std::move(got));
    if (test::joinedChunks(std::move(routed)) != got)
        __builtin_trap();
    const bool heldBack = pieces.bufferedBytes() != 0 && whole.bufferedBytes() == 0;
    if (heldBack ? got.size() > expected.size() || !std::equal(got.begin(), got.end(), expected.begin())
                 : got != expected)
        __builtin_trap();
    return 0;
}
