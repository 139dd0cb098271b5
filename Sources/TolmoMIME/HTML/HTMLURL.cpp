/*
 * Rewrites an address into a single spelling, so that the other functions can compare its start as
 * plain text. Edges are trimmed and tabs and line breaks dropped before the scheme is measured,
 * since "ht\ntp:" counts as http only once they are gone. The scheme reader and the image test do
 * no cleaning of their own and need the result of that rewriting as their input.
 */
#include "TolmoMIME/HTML/HTMLURL.h"

#include "TolmoMIME/HTML/NameList.h"
#include "TolmoShared/ASCIICase.h"

#include <algorithm>

namespace tolmo::HTMLURL {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of the scheme before its ":", or zero when the URL has none.
std::size_t schemeLength(std::string_view url) {
    if (url.empty() || !isAlpha(url[0]))
        return 0;
    std::size_t i = 1;
    while (i < url.size() && isSchemeCharacter(url[i]))
        ++i;
    // A colon must end the run: "cid:x" gives 3, while "a/b:c" stops at the slash and gives 0, so
    // it counts as relative.
    return i < url.size() && url[i] == ':' ? i : 0;
}

} // namespace

std::string normalized(std::string_view url) {
    auto isEdge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!url.empty() && isEdge(url.front()))
        url.remove_prefix(1);
    while (!url.empty() && isEdge(url.back()))
        url.remove_suffix(1);
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    }
    std::size_t length = schemeLength(out);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = ASCIICase::lower(out[i]);
    std::string_view name(out.data(), length);
    // Other schemes keep their backslashes and slashes; relative addresses go on, as "\\host" is
    // still to be recognised.
    if (name != "http" && name != "https" && length != 0)
        return out;
    // Without a query or fragment the search gives npos, which the minimum turns into the end of
    // the string.
    std::size_t pathEnd = std::min(out.find_first_of("?#", length), out.size());
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(length),
                 out.begin() + static_cast<std::ptrdiff_t>(pathEnd), '\\', '/');
    // A browser reads "//host/x" in the scheme of the page; written with one, whoever looks for remote
    // addresses sees it as one.
    if (length == 0 && out.starts_with("//")) {
        out.insert(0, "https:");
        length = 5;
    }
    if (length != 0) {
        std::size_t slashes = length + 1;
        while (slashes < out.size() && out[slashes] == '/')
            ++slashes;
        out.replace(length + 1, slashes - length - 1, "//");
    }
    return out;
}

std::string_view scheme(std::string_view normalizedURL) {
    return normalizedURL.substr(0, schemeLength(normalizedURL));
}

bool isRasterImageData(std::string_view normalizedURL) {
    if (scheme(normalizedURL) != "data")
        return false;
    // Five characters are "data:"; the type then runs to the first ";" or ",", or to the end when
    // there is neither.
    std::string_view rest = normalizedURL.substr(5);
    std::string type = ASCIICase::lowercased(rest.substr(0, rest.find_first_of(";,")));
    constexpr std::string_view raster[] = {"image/png", "image/jpeg", "image/jpg",
                                           "image/gif", "image/webp", "image/bmp"};
    return isListed(raster, type);
}

} // namespace tolmo::HTMLURL
