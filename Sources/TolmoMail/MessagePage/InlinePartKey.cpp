/*
 * Cuts the scheme off a "cid:" URL and decodes the percent escapes in one pass. The prefix is
 * dropped by length without being compared, so the caller must pass a "cid:" URL; a shorter text
 * gives an empty key.
 */
#include "TolmoMail/MessagePage/InlinePartKey.h"

#include <optional>

namespace tolmo::InlinePartKey {
namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

} // namespace

std::string of(std::string_view url) {
    constexpr std::string_view prefix = "cid:";
    const std::string_view written =
        url.size() >= prefix.size() ? url.substr(prefix.size()) : std::string_view{};
    std::string decoded;
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at] != '%') {
            decoded.push_back(written[at]);
            continue;
        }
        const auto high = at + 1 < written.size() ? hexDigit(written[at + 1]) : std::nullopt;
        const auto low = at + 2 < written.size() ? hexDigit(written[at + 2]) : std::nullopt;
        // One bad escape discards all decoding so far: "cid:a%20b%" gives "a%20b%".
        if (!high || !low)
            return std::string(written);
        // "%20" gives 2 * 16 + 0 = 32, a blank.
        decoded.push_back(char(*high * 16 + *low));
        at += 2;
    }
    return decoded;
}

} // namespace tolmo::InlinePartKey
