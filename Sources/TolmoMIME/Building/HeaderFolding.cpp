#include "TolmoMIME/Building/HeaderFolding.h"

#include <algorithm>

namespace tolmo::HeaderFolding {
namespace {

constexpr std::size_t foldAt = 78;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether a fold may go before `line[i]`: the first blank of a run that has something other than blanks
// after it (folding elsewhere would leave a line of blanks alone).
bool mayFoldBefore(std::string_view line, std::size_t i, std::size_t lastNonBlank) {
    return i < lastNonBlank && isBlank(line[i]) && !(i > 0 && isBlank(line[i - 1]));
}

// The first place a value may be folded: not at the space after the colon.
std::size_t firstFoldable(std::string_view line) {
    auto colon = line.find(':');
    return colon == std::string_view::npos ? 1 : colon + 2;
}

// Where the physical line may be folded: a blank after `first` with something other than blanks after it.
// The last such place within the limit, or the first one past it, or none.
std::size_t foldPoint(std::string_view line, std::size_t first) {
    std::size_t lastNonBlank = line.find_last_not_of(" \t");
    if (lastNonBlank == std::string_view::npos)
        return std::string_view::npos;
    std::size_t best = std::string_view::npos;
    for (std::size_t i = first; i < lastNonBlank; ++i) {
        if (!mayFoldBefore(line, i, lastNonBlank))
            continue;
        if (i <= foldAt || best == std::string_view::npos)
            best = i;
        if (i > foldAt)
            break;
    }
    return best;
}

void foldPhysicalLine(std::string& out, std::string_view line, std::size_t first) {
    while (line.size() > foldAt) {
        auto at = foldPoint(line, first);
        if (at == std::string_view::npos)
            break;
        out.append(line.substr(0, at));
        out.append("\r\n");
        line.remove_prefix(at);
        first = 1; // past the blank that now begins the line
    }
    out.append(line);
}

} // namespace

std::string fold(std::string_view line) {
    std::string out;
    out.reserve(line.size() + line.size() / 32);
    std::size_t first = firstFoldable(line);
    for (;;) {
        auto end = line.find("\r\n");
        foldPhysicalLine(out, line.substr(0, end), first);
        if (end == std::string_view::npos)
            break;
        out.append("\r\n");
        line.remove_prefix(end + 2);
        first = 1;
    }
    return out;
}

std::size_t longestUnfoldable(std::string_view value) {
    std::size_t lastNonBlank = value.find_last_not_of(" \t");
    std::size_t longest = 0, start = 0;
    if (lastNonBlank != std::string_view::npos) {
        for (std::size_t i = 1; i < lastNonBlank; ++i) {
            if (mayFoldBefore(value, i, lastNonBlank)) {
                longest = std::max(longest, i - start);
                start = i;
            }
        }
    }
    return std::max(longest, value.size() - start);
}

} // namespace tolmo::HeaderFolding
