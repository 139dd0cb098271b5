#pragma once

// What a message's page may load, whatever it holds: the page itself from our own scheme, inline parts
// ("cid:") and "data:" images always, "http" and "https" images only while the user allows the message's
// remote content (no remote font, style sheet or frame even then), nothing else ever ("file:", "ftp:", "ws:",
// "javascript:", any other scheme). The same rule, written for the engine, is the page's
// Content-Security-Policy; the request filter applies it again, so neither alone decides.

#include <string>
#include <string_view>

namespace tolmo::LoadRule {

// The scheme the page of the message on show is served from.
inline constexpr std::string_view pageScheme = "tolmo-message";

enum class Kind { page, image, other };

// `url` as the engine asks for it; its scheme is compared without regard to case.
bool allows(std::string_view url, Kind kind, bool remoteAllowed);

// The Content-Security-Policy of the page, widened to remote images while they are allowed.
std::string contentSecurityPolicy(bool remoteAllowed);

// The URL's scheme in lower case; empty when it has none (a relative reference, or a malformed one).
std::string scheme(std::string_view url);

} // namespace tolmo::LoadRule
