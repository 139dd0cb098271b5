#pragma once

// The visual constants every window draws with. Views read them from here and never spell them out.

#include "TolmoCommon/Appearance.h"

#include <array>
#include <cstdint>

namespace tolmo {

// Insets of a box, in points.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The values are the CSS and Qt 6 weight numbers, so a view hands them on unchanged.
enum class FontWeight { regular = 400, semibold = 600 };

namespace DesignTokens {

enum class Palette {
    textPrimary,
    textSecondary,
    textTertiary,
    accent,
    accentSoft,
    selection,
    hover,
    strongBorder,
    cardInner
};

inline constexpr std::array<Palette, 9> allPaletteColours{
    Palette::textPrimary, Palette::textSecondary, Palette::textTertiary,
    Palette::accent,      Palette::accentSoft,    Palette::selection,
    Palette::hover,       Palette::strongBorder,  Palette::cardInner};

// Packed 0xAARRGGBB values.
struct ColourPair {
    std::uint32_t light;
    std::uint32_t dark;

    friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

ColourPair argb(Palette colour);
// The value a window of that appearance draws.
std::uint32_t argb(Palette colour, Appearance appearance);

// One component of a packed value as a fraction from 0 to 1.
struct RGBA {
    double red;
    double green;
    double blue;
    double alpha;
};
RGBA components(std::uint32_t argb);

namespace Metrics {
inline constexpr double keyCapPaddingHorizontal = 7;
inline constexpr double keyCapPaddingVertical = 1;
inline constexpr double keyCapMinWidth = 24;
inline constexpr double keyCapRadius = 5;
inline constexpr double cardGap = 11;
inline constexpr double bodyMarginBottom = 13;
inline constexpr double radius = 8;
inline constexpr double unavailableRowOpacity = 0.42;
inline constexpr double calendarSwatchRadius = 4;
inline constexpr double allDayChipRadius = 4;
inline constexpr double sidebarInset = 14;
inline constexpr double sidebarWidth = 254;
inline constexpr EdgeInsets settingsHeaderInsets{22, 32, 18, 32};
inline constexpr double settingsHeaderLineSpacing = 2;
inline constexpr EdgeInsets settingsContentInsets{24, 32, 28, 24};
inline constexpr double outlineButtonPaddingHorizontal = 12;
inline constexpr double outlineButtonPaddingVertical = 7;
inline constexpr double outlineButtonIconSize = 14;
inline constexpr double outlineButtonIconSpacing = 6;
inline constexpr EdgeInsets settingsCardHeadingInsets{10, 16, 10, 16};
inline constexpr double settingsCardContentInset = 16;
inline constexpr double settingsFlowMinColumnWidth = 420;
inline constexpr double settingsFlowMaxColumnWidth = 1200;
inline constexpr double settingsFlowSpacing = 20;
inline constexpr EdgeInsets themeTileInsets{10, 10, 8, 10};
inline constexpr double themeTileSpacing = 8;
inline constexpr double themeTilePreviewHeight = 52;
inline constexpr double themeTilePreviewRadius = 4;
inline constexpr double themeTileGap = 10;
inline constexpr double themeTilesMargin = 12;
} // namespace Metrics

enum class TypeRole { title, row, sectionLabel, detail, heading, caption };

inline constexpr std::array<TypeRole, 6> allTypeRoles{TypeRole::title,        TypeRole::row,
                                                      TypeRole::sectionLabel, TypeRole::detail,
                                                      TypeRole::heading,      TypeRole::caption};

double size(TypeRole role);
FontWeight weight(TypeRole role);
// Letter spacing as a fraction of the font size.
double tracking(TypeRole role);
// The letter spacing a view applies, in points.
double letterSpacing(TypeRole role);

} // namespace DesignTokens
} // namespace tolmo
