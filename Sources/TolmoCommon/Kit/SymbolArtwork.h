#pragma once

// The pictures that views name by a platform symbol ("tray", "paperclip", "flag.fill") rather than by an
// Icon: each is drawn from one Lucide icon, so every picture of the program comes from one set.

#include <optional>
#include <span>
#include <string_view>

namespace tolmo {

struct SymbolArtwork {
    std::string_view symbol;
    std::string_view lucideName;
    // Drawn filled with its colour rather than outlined (Lucide draws outlines only).
    bool filled = false;
};

namespace SymbolArtworks {

// Every symbol a view names, each once.
std::span<const SymbolArtwork> all();
// Nothing for a symbol no view names.
std::optional<SymbolArtwork> of(std::string_view symbol);

} // namespace SymbolArtworks
} // namespace tolmo
