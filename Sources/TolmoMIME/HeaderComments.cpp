/*
 * Cuts nested comments out of header text in one forward scan: each "(" found starts a depth
 * count, and the search resumes where that count returns to zero.
 */
#include "TolmoMIME/HeaderComments.h"

namespace tolmo::HeaderComments {

// `open` must index a "(", which brings the unsigned depth to 1 before a ")" can lower it.
std::size_t endOfComment(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

std::string withoutComments(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', start)) {
        out.append(text.substr(start, open - start));
        out.push_back(' ');
        start = endOfComment(text, open);
    }
    out.append(text.substr(start));
    return out;
}

} // namespace tolmo::HeaderComments
