#pragma once

#include <string_view>

// The shapes of the header values an outgoing message writes verbatim, after RFC 5322 and RFC 2045: anything
// else could end the header line or say something other than it should.
namespace tolmo::HeaderSyntax {

// "<" id-left "@" id-right ">", each side a dot-atom, the right side also a domain literal.
bool isMessageID(std::string_view text);
// local-part "@" domain: a dot-atom or quoted string, then a dot-atom or domain literal; ASCII only.
bool isAddrSpec(std::string_view text);
// The same as received mail may write it, with UTF-8 in its atoms and quoted string (RFC 6532).
bool isReceivedAddrSpec(std::string_view text);
// type "/" subtype, tokens, optionally followed by parameters (token "=" token or quoted string).
bool isMIMEType(std::string_view text);
// One to seventy characters of the boundary alphabet, not ending in a space.
bool isBoundary(std::string_view text);

} // namespace tolmo::HeaderSyntax
