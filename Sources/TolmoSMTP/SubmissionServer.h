#pragma once

#include <cstdint>
#include <string_view>

namespace tolmo::SubmissionServer {

// Every message goes to this server with TLS from the first byte; an account's own SMTP settings are not
// used.
inline constexpr std::string_view host = "smtp.gmail.com";
inline constexpr std::uint16_t port = 465;
inline constexpr std::string_view helloName = "localhost";

} // namespace tolmo::SubmissionServer
