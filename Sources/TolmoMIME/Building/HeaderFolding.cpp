#include "TolmoMIME/Building/HeaderFolding.h"

namespace tolmo::HeaderFolding {
namespace {

constexpr std::size_t foldAt = 78;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the physical line may be folded: a blank after `first` with something other than blanks after it.
// The last such place within the limit, or the first one past it, or none.
std::size_t foldPoint(std::string_view line, std::size_t first) {
    std::size_t lastNonBlank = line.find_last_not_of(" \t");
    if (lastNonBlank == std::string_view::npos)
        return std::string_view::npos;
    std::size_t best = std::string_view::npos;
    for (std::size_t i = first; i < lastNonBlank; ++i) {
        if (!isBlank(line[i]) || (i > 0 && isBlank(line[i - 1])))
            continue; // fold before a run of blanks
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
    auto colon = line.find(':');
    std::size_t first = colon == std::string_view::npos ? 1 : colon + 2; // not at the space after the colon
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

} // namespace tolmo::HeaderFolding
