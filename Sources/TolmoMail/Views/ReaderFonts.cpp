/*
 * Makes the pane's fonts by setting a pixel size, and for some a weight, on a copy of the
 * application's font.
 */
#include "TolmoMail/Views/ReaderFonts.h"

#include <QApplication>

namespace tolmo::ReaderFonts {
namespace {

constexpr int bodySize = 13;
constexpr int titleSize = 18;
constexpr int captionSize = 11;

QFont sized(int pixels) {
    // Read at each call, so a font made earlier does not follow a later change of the
    // application's font.
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont body() {
    return sized(bodySize);
}

QFont title() {
    QFont font = sized(titleSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont caption() {
    return sized(captionSize);
}

QFont medium(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace tolmo::ReaderFonts
