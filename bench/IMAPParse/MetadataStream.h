#pragma once

// The answer to "UID FETCH 1:* (UID FLAGS INTERNALDATE RFC822.SIZE ENVELOPE BODYSTRUCTURE)" as Dovecot
// writes it: a mix of plain, alternative and mixed messages with attachments, forwarded messages,
// recipients lists, 8-bit subjects sent as literals and quoted names with escapes.

#include <string>

namespace tolmo::imap::bench {

std::string metadataStream(int messageCount);

} // namespace tolmo::imap::bench
