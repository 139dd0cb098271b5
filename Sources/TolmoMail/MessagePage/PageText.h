#pragma once

// The text of a message's page: a fixed head (its content security policy included), the message's
// sanitised HTML as it stands, a fixed tail; and the page shown instead when a message's page fails.

#include <string>
#include <string_view>

namespace tolmo::PageText {

std::string page(std::string_view html, bool remoteAllowed);
std::string fallback();

inline constexpr std::string_view fallbackSentence = "This message could not be shown safely.";

} // namespace tolmo::PageText
