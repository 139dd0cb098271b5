/*
 * Turns icon values and symbol names into QIcons backed by embedded drawings. Both routes end in
 * one helper that makes the icon engine, and its resource path comes from a function that first
 * makes sure the drawings are registered.
 */
#include "TolmoCommon/Views/ViewIcons.h"

#include "TolmoCommon/Kit/SymbolArtwork.h"
#include "TolmoCommon/Views/IconEngine.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

// The resource set lives in this static library; naming its initialiser keeps the linker from dropping it.
static void embedArtwork() {
    // Q_INIT_RESOURCE must be used outside any namespace, which is why this function stands at
    // global scope.
    Q_INIT_RESOURCE(lucide);
}

namespace tolmo::ViewIcons {
namespace {

// The QIcon takes ownership of the engine.
QIcon drawn(std::string_view lucideName, bool filled, std::optional<QColor> tint) {
    return QIcon(new IconEngine(resource(lucideName), filled, tint));
}

SymbolArtwork artwork(std::string_view name) {
    auto found = SymbolArtworks::of(name);
    if (!found)
        throw std::invalid_argument("no picture for the symbol \"" + std::string(name) + "\"");
    return *found;
}

} // namespace

QString resource(std::string_view lucideName) {
    static std::once_flag embedded;
    // Registration happens on the first path asked for, exactly once even if several threads ask
    // together.
    std::call_once(embedded, embedArtwork);
    return QStringLiteral(":/lucide/%1.svg")
        .arg(QString::fromUtf8(lucideName.data(), qsizetype(lucideName.size())));
}

QIcon icon(Icon icon) {
    return drawn(lucideName(icon), false, std::nullopt);
}

QIcon icon(Icon icon, const QColor& tint) {
    return drawn(lucideName(icon), false, tint);
}

QIcon symbol(std::string_view name) {
    auto found = artwork(name);
    return drawn(found.lucideName, found.filled, std::nullopt);
}

QIcon symbol(std::string_view name, const QColor& tint) {
    auto found = artwork(name);
    return drawn(found.lucideName, found.filled, tint);
}

// Rounds to the nearest pixel where a plain cast would cut: 14.5 becomes 15, not 14.
QSize size(IconSize size) {
    int side = int(std::lround(size.points()));
    return {side, side};
}

} // namespace tolmo::ViewIcons
