/*
 * Splits and rewrites text by searching forward, each search starting just past the last match.
 */
#include "TolmoShared/TextPieces.h"

namespace tolmo {

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        // In "a,,b" the second search starts and ends at 2, so nothing is added. The pieces are
        // views into the caller's text and last only as long as it.
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty())
        return;
    // Built apart from `text`, so `from` and `to` stay readable until the final move.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

} // namespace tolmo
