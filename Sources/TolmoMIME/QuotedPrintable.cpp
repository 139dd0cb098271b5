#include "TolmoMIME/QuotedPrintable.h"

#include <cstring>

namespace tolmo::QuotedPrintable {

namespace {

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

Bytes decode(ByteView in) {
    Bytes out;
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
        } else if (i + 2 < n && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out.push_back(static_cast<std::uint8_t>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
            i += 3;
        } else {
            out.push_back('=');
            ++i;
        }
    }
    return out;
}

} // namespace tolmo::QuotedPrintable
