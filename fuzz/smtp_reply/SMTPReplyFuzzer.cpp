// Server bytes, cut where the first byte says: the replies, and whether the bytes are refused as too long,
// must not depend on the cut, and a reply is either framed or refused, never anything else.
#include "TolmoSMTP/SMTPReplyReader.h"
#include "TolmoSMTP/SMTPTransportError.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<tolmo::SMTPReply> framed(std::string_view bytes, std::size_t cut, bool& refused) {
    tolmo::SMTPReplyReader reader;
    std::vector<tolmo::SMTPReply> replies;
    try {
        for (std::size_t start = 0; start < bytes.size(); start += cut) {
            reader.append(bytes.substr(start, cut));
            while (auto reply = reader.nextReply())
                replies.push_back(*reply);
        }
    } catch (const tolmo::SMTPTransportError&) {
        refused = true;
    }
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t cut = data[0] % 16 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool refusedWhole = false, refusedCut = false;
    auto whole = framed(bytes, bytes.size() + 1, refusedWhole);
    auto pieces = framed(bytes, cut, refusedCut);
    if (refusedWhole != refusedCut)
        std::abort();
    if (!refusedWhole && whole != pieces)
        std::abort();
    for (const auto& reply : pieces) {
        if (reply.code < 0 || reply.code > 999 || reply.lines.empty())
            std::abort();
        for (const auto& line : reply.lines)
            if (line.find("\r\n") != std::string::npos)
                std::abort();
    }
    return 0;
}
