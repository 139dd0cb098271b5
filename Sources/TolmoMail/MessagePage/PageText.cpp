/*
 * Joins a fixed head, the message's HTML and a fixed tail into one document. The HTML goes in
 * unescaped, so it must be sanitised beforehand. The policy stands in the head because a policy in
 * a meta element does not govern content before it.
 */
#include "TolmoMail/MessagePage/PageText.h"

#include "TolmoMail/MessagePage/LoadRule.h"

namespace tolmo::PageText {
namespace {

std::string head(bool remoteAllowed) {
    return "<!doctype html><html><head><meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
           LoadRule::contentSecurityPolicy(remoteAllowed) +
           "\">\n"
           "<meta name=\"color-scheme\" content=\"light\">\n"
           "<style>html { background: #fff; color: #1b1b1f; font: 14px -apple-system, sans-serif; margin: 0; "
           "padding: 16px; word-wrap: break-word; } img { max-width: 100%; height: auto; }</style>\n"
           "</head><body>";
}

constexpr std::string_view tail = "</body></html>";

} // namespace

std::string page(std::string_view html, bool remoteAllowed) {
    return head(remoteAllowed) + std::string(html) + std::string(tail);
}

std::string fallback() {
    // Remote content stays off here whatever the user allowed.
    return head(false) + "<p>" + std::string(fallbackSentence) + "</p>" + std::string(tail);
}

} // namespace tolmo::PageText
