#pragma once

#include <string>

namespace tolmo::testing {

// The header block of message `number`, about 2.5 KB, as a message that went through a few relays and
// carries a signature: its Subject and Message-ID name the number, the blank line that ends it included.
std::string realisticHeader(int number);

} // namespace tolmo::testing
