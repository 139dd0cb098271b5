/*
 * Checks that the icons and symbols have their SVG drawings embedded as Qt resources and take
 * their colour from the window palette. Most tests render an icon to a pixmap and let inkOf count
 * its opaque pixels and read their colour. The palette is looked up at drawing time, so the
 * appearance is applied before an icon is rendered.
 */
#include "TolmoCommon/Kit/SymbolArtwork.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tolmo {
namespace {

// The colours of the opaque pixels of an icon drawn at `side` pixels.
struct Ink {
    int opaquePixels = 0;
    // Holds the last opaque pixel in row order, which is enough for a drawing in one colour. It
    // stays an invalid QColor when no pixel is opaque.
    QColor darkest;
};

Ink inkOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal, int side = 48) {
    // The ratio of 1.0 keeps the image at side by side pixels whatever the screen, so counts from
    // different icons can be compared.
    QImage image = icon.pixmap(QSize(side, side), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            // Pixels at the smoothed edges are partly transparent and their colour may be rounded,
            // so only full ones are compared with the palette.
            if (pixel.alpha() != 255)
                continue;
            ++ink.opaquePixels;
            ink.darkest = pixel;
        }
    return ink;
}

void expectDrawing(std::string_view lucideName, const std::string& what) {
    QString resource = ViewIcons::resource(lucideName);
    // A failed ASSERT leaves only this helper, so the loops go on and one run names every missing
    // drawing.
    ASSERT_TRUE(QFile::exists(resource)) << what << " has no embedded drawing " << lucideName;
    QSvgRenderer renderer(resource);
    EXPECT_TRUE(renderer.isValid()) << what;
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 24, 24)) << what;
}

TEST(ViewIcons, EveryIconAndEverySymbolHasItsEmbeddedDrawing) {
    for (Icon icon : allIcons()) {
        expectDrawing(lucideName(icon), std::string(rawValue(icon)));
        // A valid file could still render to nothing, so at least one opaque pixel is asked for.
        EXPECT_GT(inkOf(ViewIcons::icon(icon)).opaquePixels, 0) << rawValue(icon);
    }
    for (const SymbolArtwork& artwork : SymbolArtworks::all()) {
        expectDrawing(artwork.lucideName, std::string(artwork.symbol));
        EXPECT_GT(inkOf(ViewIcons::symbol(artwork.symbol)).opaquePixels, 0) << artwork.symbol;
    }
    // Shows that exists() does say no for a name without a drawing, so the checks above can fail.
    EXPECT_FALSE(QFile::exists(ViewIcons::resource("no-such-drawing")));
}

TEST(ViewIcons, ASymbolNoTableNamesIsRefused) {
    // An unknown name throws rather than giving an empty icon, which would be easy to overlook.
    EXPECT_THROW(ViewIcons::symbol("envelope.open.fill"), std::invalid_argument);
    EXPECT_THROW(ViewIcons::symbol(""), std::invalid_argument);
}

TEST(ViewIcons, IconsTakeThePalettesColourForTheirModeWhenDrawn) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        WindowAppearance::apply(appearance);
        QPalette palette = WindowPalette::of(appearance);
        auto icon = ViewIcons::icon(Icon::square);
        EXPECT_EQ(inkOf(icon).darkest.rgb(), palette.color(QPalette::WindowText).rgb());
        EXPECT_EQ(inkOf(icon, QIcon::Disabled).darkest.rgb(),
                  palette.color(QPalette::Disabled, QPalette::WindowText).rgb());
        EXPECT_EQ(inkOf(icon, QIcon::Selected).darkest.rgb(), palette.color(QPalette::HighlightedText).rgb());
        // A colour given by the caller goes before the palette's, in both appearances.
        EXPECT_EQ(inkOf(ViewIcons::symbol("flag.fill", QColor(Qt::red))).darkest.rgb(),
                  QColor(Qt::red).rgb());
    }
    // Leaves the light appearance to the tests that run after this one.
    WindowAppearance::apply(Appearance::light);
}

TEST(ViewIcons, AFilledSymbolCoversMoreThanItsOutline) {
    // Both are drawn at 48 pixels, and the filled flag has to have over twice the opaque pixels of
    // the outlined one.
    EXPECT_GT(inkOf(ViewIcons::symbol("flag.fill")).opaquePixels,
              2 * inkOf(ViewIcons::icon(Icon::flag)).opaquePixels);
}

TEST(ViewIcons, SizesByPlace) {
    EXPECT_EQ(ViewIcons::size(IconSize::toolbar()), QSize(16, 16));
    EXPECT_EQ(ViewIcons::size(IconSize::viewSwitch()), QSize(14, 14));
    EXPECT_EQ(ViewIcons::size(IconSize::sidebar(SidebarRowSize::large)), QSize(24, 24));
}

TEST(ViewIcons, AHighResolutionPixmapIsDrawnAtTheDevicesPixels) {
    QPixmap pixmap = ViewIcons::icon(Icon::chevron).pixmap(QSize(16, 16), 2.0);
    // At a ratio of 2.0 the 16 by 16 icon has 32 by 32 real pixels, so it is not a small picture
    // scaled up.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

} // namespace
} // namespace tolmo
