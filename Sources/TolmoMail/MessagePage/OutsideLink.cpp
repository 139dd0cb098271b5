#include "TolmoMail/MessagePage/OutsideLink.h"

#include "TolmoMail/MessagePage/LoadRule.h"

namespace tolmo::OutsideLink {
namespace {

bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

} // namespace

std::optional<std::string> normalised(std::string_view href) {
    while (!href.empty() && isBlankOrControl(href.front()))
        href.remove_prefix(1);
    while (!href.empty() && isBlankOrControl(href.back()))
        href.remove_suffix(1);
    // A browser reads "java\tscript:" as "javascript:": tabs and line breaks never part a scheme.
    std::string link;
    for (const char c : href)
        if (c != '\t' && c != '\n' && c != '\r')
            link.push_back(c);
    for (const char c : link)
        if (isBlankOrControl(c) && c != ' ')
            return std::nullopt;
    const std::string name = LoadRule::scheme(link);
    if (name.empty())
        return std::nullopt;
    std::string rest = link.substr(name.size() + 1);
    if (name == "mailto")
        return rest.empty() ? std::nullopt : std::optional(name + ":" + rest);
    if (name != "http" && name != "https")
        return std::nullopt;
    // A host must follow: "http:" alone or "http:relative" names nothing to open.
    if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/')
        return std::nullopt;
    return name + ":" + rest;
}

} // namespace tolmo::OutsideLink
