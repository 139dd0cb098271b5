#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo {

// What a server writes back may carry what we sent it (a token, a code, a secret), whole, cut short, or
// split across its lines. Before such text goes into an error, every piece of a secret at least this long
// (a whole secret when it is shorter) is taken out wherever it stands, line breaks and the blanks that fold
// or join lines not counting, so a secret echoed a few characters a line is still found whole.
inline constexpr std::size_t redactedPieceLength = 8;

// `text` with every run covered by such pieces replaced by "[redacted]". Linear in the length of the text.
std::string redactingSecrets(std::string_view text, const std::vector<std::string_view>& secrets);

} // namespace tolmo
