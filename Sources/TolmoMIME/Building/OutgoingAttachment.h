#pragma once

#include "TolmoMIME/Bytes.h"

#include <string>

namespace tolmo {

// A file attached to an outgoing message: the name the recipient sees, its MIME type, its bytes.
struct OutgoingAttachment {
    std::string filename;
    std::string mimeType; // such as "application/pdf"
    Bytes data;

    friend bool operator==(const OutgoingAttachment&, const OutgoingAttachment&) = default;
};

} // namespace tolmo

template <> struct std::hash<tolmo::OutgoingAttachment> {
    std::size_t operator()(const tolmo::OutgoingAttachment& attachment) const noexcept {
        std::size_t seed = std::hash<std::string>{}(attachment.filename);
        auto combine = [&seed](std::size_t value) {
            seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        };
        combine(std::hash<std::string>{}(attachment.mimeType));
        combine(std::hash<std::string_view>{}(tolmo::textOf(attachment.data)));
        return seed;
    }
};
