/*
 * Decodes in one pass, copying the run up to each "=" whole and then deciding from the next one or
 * two bytes what that "=" means.
 */
#include "TolmoMIME/QuotedPrintable.h"

#include "TolmoShared/Hex.h"

#include <cstring>

namespace tolmo::QuotedPrintable {

Bytes decode(ByteView in) {
    Bytes out;
    // Output is never longer than input, so this one allocation is enough.
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        const void* found = std::memchr(in.data() + i, '=', n - i);
        std::size_t next =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - in.data()) : n;
        out.insert(out.end(), in.begin() + i, in.begin() + next);
        i = next;
        if (i >= n)
            break;
        if (i + 1 < n && in[i + 1] == '\n') {
            i += 2;
        } else if (i + 2 < n && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 3;
        } else if (i + 2 < n && Hex::isByte(in[i + 1], in[i + 2])) {
            out.push_back(Hex::byteOf(in[i + 1], in[i + 2]));
            i += 3;
        } else {
            out.push_back('=');
            // Steps over the "=" alone, so what follows is examined afresh: "==41" gives "=A".
            ++i;
        }
    }
    return out;
}

} // namespace tolmo::QuotedPrintable
