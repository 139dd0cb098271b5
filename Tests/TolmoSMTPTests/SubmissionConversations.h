#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace tolmo::testing {

// Submission conversations in the notation of ScriptedTransport and ScriptedSMTPServer, so the same
// conversation is played in memory and over TLS.
namespace conversation {
inline const std::string sender = "me@example.com";
inline const std::string token = "ya29.token";
inline const std::string authLine =
    "C: AUTH XOAUTH2 dXNlcj1tZUBleGFtcGxlLmNvbQFhdXRoPUJlYXJlciB5YTI5LnRva2VuAQE=";

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> pieces) {
    std::vector<std::string> all;
    for (const auto& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

inline const std::vector<std::string> greetingAndSignIn = {"S: 220 smtp.example.com ESMTP",
                                                           "C: EHLO localhost",
                                                           "S: 250-smtp.example.com",
                                                           "S: 250 AUTH XOAUTH2",
                                                           authLine,
                                                           "S: 235 2.7.0 Accepted"};
} // namespace conversation

// A conversation that ends with the server refusing a step; the client sends "x" to the recipients
// "a@example.com" and "Bad@Example.com".
struct Refusal {
    const char* name;
    std::vector<std::string> script;
    std::string step;
    std::string reply;
    std::string sentence;
};
std::vector<Refusal> refusals();

// Test listings name a case by its name, not by a dump of its bytes.
inline void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

} // namespace tolmo::testing
