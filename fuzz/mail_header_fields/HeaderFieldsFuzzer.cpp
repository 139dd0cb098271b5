// Header blocks as servers send them: the list fields read from a whole message are those of its header
// block alone (the sync reads the block, a rebuild the whole file), and what they hold is well formed.
#include "TolmoMIME/MIMEPart.h"
#include "TolmoMail/Engine/MessageHeaderFieldsReading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> raw(data, size);
    tolmo::MessageHeaderFields whole = tolmo::MessageHeaderFieldsReading::read(raw);
    tolmo::MessageHeaderFields block =
        tolmo::MessageHeaderFieldsReading::read(tolmo::MIMEPart::headerBlock(raw));
    if (!(whole == block))
        std::abort();
    if (!whole.senderAddress.empty() && whole.senderAddress.find('@') == std::string::npos)
        std::abort();
    if (whole.senderName && (whole.senderName->empty() || whole.senderAddress.empty()))
        std::abort();
    if (!whole.recipients.empty() && whole.recipients.find('@') == std::string::npos)
        std::abort();
    return 0;
}
