/*
 * Translates platform symbol names into Lucide icon names through one fixed table, which is handed
 * out whole or searched by symbol. The table is a constant and its strings are literals, so the
 * span and the copied entries stay valid for the whole run.
 */
#include "TolmoCommon/Kit/SymbolArtwork.h"

#include <algorithm>
#include <array>

namespace tolmo {
namespace {

// The size must follow the rows: one row too many does not compile, one too few leaves an entry
// with an empty symbol at the end. Two symbols may share an icon, as with circle-check.
constexpr std::array<SymbolArtwork, 27> artworks{{
    // The message list and the reading pane.
    {"tray", "inbox"},
    {"envelope", "mail"},
    {"paperclip", "paperclip"},
    {"flag.fill", "flag", true},
    {"exclamationmark.triangle", "triangle-alert"},
    {"photo.badge.exclamationmark", "image-exclamation-point"},
    {"calendar.badge.clock", "calendar-clock"},
    // The command bar, the composer, the calendar and the tasks.
    {"command", "command"},
    {"exclamationmark.circle", "circle-alert"},
    {"bold", "bold"},
    {"italic", "italic"},
    {"underline", "underline"},
    {"list.bullet", "list"},
    {"list.number", "list-ordered"},
    {"text.quote", "text-quote"},
    {"link", "link"},
    {"paperplane", "send"},
    {"doc", "file"},
    {"xmark.circle.fill", "circle-x"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"plus.circle", "circle-plus"},
    {"checklist", "list-checks"},
    {"circle", "circle"},
    {"checkmark.circle.fill", "circle-check"},
    // Adding an account and the start-up failure.
    {"checkmark.circle", "circle-check"},
    {"envelope.badge.person.crop", "mail-plus"},
}};

} // namespace

std::span<const SymbolArtwork> SymbolArtworks::all() {
    return artworks;
}

std::optional<SymbolArtwork> SymbolArtworks::of(std::string_view symbol) {
    // Exact, case-sensitive match; the first row wins.
    auto found = std::find_if(artworks.begin(), artworks.end(),
                              [&](const SymbolArtwork& artwork) { return artwork.symbol == symbol; });
    if (found == artworks.end())
        return std::nullopt;
    return *found;
}

} // namespace tolmo
