// A message's skeleton over any bytes, fed in reads the input chooses, under small budgets: it is the same
// for every split, never larger than its total, and the message itself whenever nothing was left out.
//
// Input: as SplitInput lays it out, the stream being the message.

#include "SplitInput.h"
#include "TolmoMIME/MIMEMessage.h"
#include "TolmoMIME/MIMESkeleton.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tolmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::splitInput(data, size);
    if (!input)
        return 0;
    const ByteView stream = input->stream;
    const MIMESkeleton::Budget budget{.bodyBytes = 64, .headerBytes = 256, .totalBytes = 4096};

    MIMESkeleton whole(budget);
    whole.append(stream);
    const Bytes expected = whole.finish();

    MIMESkeleton pieces(budget);
    std::size_t at = 0;
    for (const std::uint8_t length : input->lengths) {
        const std::size_t take = std::min<std::size_t>(length, stream.size() - at);
        pieces.append(stream.subspan(at, take));
        at += take;
    }
    pieces.append(stream.subspan(at));
    if (pieces.finish() != expected)
        __builtin_trap();
    // A line cut short gains a line end; nothing else passes the total.
    if (expected.size() > budget.totalBytes + 2)
        __builtin_trap();
    if (whole.isWhole() && !std::equal(expected.begin(), expected.end(), stream.begin(), stream.end()))
        __builtin_trap();
    (void)MIMEMessage(expected).hasAttachments();
    return 0;
}
