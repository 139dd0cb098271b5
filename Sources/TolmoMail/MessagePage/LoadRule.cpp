/*
 * Decides by URL scheme and kind of request what a page may load, and writes a matching policy for
 * the engine. allows() relies on scheme() for the lower-case name; an empty name matches no rule
 * and is refused.
 */
#include "TolmoMail/MessagePage/LoadRule.h"

#include <cctype>

namespace tolmo::LoadRule {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0]))
        return {};
    std::string out;
    for (const char c : url.substr(0, colon)) {
        // A character outside this set means the colon is not a scheme's end, as in "images/a:b".
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool allows(std::string_view url, Kind kind, bool remoteAllowed) {
    const std::string name = scheme(url);
    // Tested first, so a page request never reaches the rules for parts and images.
    if (kind == Kind::page)
        return name == pageScheme;
    if (name == "cid")
        return true;
    if (name == "data")
        return kind == Kind::image;
    if (name == "http" || name == "https")
        return remoteAllowed && kind == Kind::image;
    return false;
}

std::string contentSecurityPolicy(bool remoteAllowed) {
    return std::string("default-src 'none'; img-src cid: data:") + (remoteAllowed ? " http: https:" : "") +
           "; style-src 'unsafe-inline'";
}

} // namespace tolmo::LoadRule
