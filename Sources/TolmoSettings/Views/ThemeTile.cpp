/*
 * Draws a checkable button as a small preview of one theme above its title. The checked state
 * doubles as the chosen state, and paintEvent reads it for the fill, the frame and the title
 * colour. sizeHint adds up the same insets, preview height and spacing that paintEvent lays out,
 * so the two must change together or the title no longer fits below the preview.
 */
#include "TolmoSettings/Views/ThemeTile.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;
using DesignTokens::Palette;
using DesignTokens::TypeRole;

} // namespace

ThemeTile::ThemeTile(ThemeChoice choice, QWidget* parent) : QAbstractButton(parent), choice_(choice) {
    // A user's click flips the checked state too, without passing through setChosen.
    setCheckable(true);
    setText(
        QString::fromUtf8(ThemeChoices::title(choice).data(), qsizetype(ThemeChoices::title(choice).size())));
    setAccessibleName(text());
    setFont(ViewTokens::font(TypeRole::caption));
    // The width may grow with the layout, while the height stays at what sizeHint gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the tile when the pointer enters or leaves; the underMouse() test in
    // paintEvent depends on it.
    setAttribute(Qt::WA_Hover);
}

void ThemeTile::setChosen(bool chosen) {
    setChecked(chosen);
}

QColor ThemeTile::windowGround(Appearance appearance) {
    return WindowPalette::of(appearance).color(QPalette::Active, QPalette::Window);
}

QSize ThemeTile::sizeHint() const {
    const int height = int(themeTileInsets.top + themeTilePreviewHeight + themeTileSpacing +
                           fontMetrics().height() + themeTileInsets.bottom);
    return {120, height};
}

QSize ThemeTile::minimumSizeHint() const {
    return {80, sizeHint().height()};
}

void ThemeTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = 1;
    // A pen is centred on its path, so the frame moves in by half the line width. The top line
    // then covers 0 to 1 instead of -0.5 to 0.5, where half of it would be cut off.
    const QRectF frame = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath tile;
    tile.addRoundedRect(frame, radius, radius);
    const QColor accent = ViewTokens::colour(Palette::accent, *this);
    if (isChosen())
        painter.fillPath(tile, ViewTokens::colour(Palette::accentSoft, *this));
    const QColor separator = WindowPalette::colour(SystemColour::separator, ViewTokens::appearance(*this));
    const QColor edge =
        isChosen() ? accent : (underMouse() ? ViewTokens::colour(Palette::strongBorder, *this) : separator);
    painter.setPen(QPen(edge, line));
    painter.drawPath(tile);

    // The preview: the theme's window ground, the automatic one split along its diagonal.
    const QRectF preview(themeTileInsets.leading, themeTileInsets.top,
                         width() - themeTileInsets.leading - themeTileInsets.trailing,
                         themeTilePreviewHeight);
    QPainterPath ground;
    ground.addRoundedRect(preview, themeTilePreviewRadius, themeTilePreviewRadius);
    painter.save();
    // The clip rounds the corners of the square fills below. It ends with restore(), before the
    // outline is drawn, which would otherwise lose its outer half.
    painter.setClipPath(ground);
    painter.fillRect(preview,
                     windowGround(choice_ == ThemeChoice::dark ? Appearance::dark : Appearance::light));
    if (choice_ == ThemeChoice::automatic) {
        // Three corners make the dark half: for a preview 100 wide and 60 high at the origin they
        // are (100, 0), (100, 60) and (0, 60). The light ground painted before stays visible at
        // the upper left.
        QPainterPath lowerTrailing;
        lowerTrailing.moveTo(preview.topRight());
        lowerTrailing.lineTo(preview.bottomRight());
        lowerTrailing.lineTo(preview.bottomLeft());
        lowerTrailing.closeSubpath();
        painter.fillPath(lowerTrailing, windowGround(Appearance::dark));
    }
    painter.restore();
    painter.setPen(QPen(separator, line));
    painter.drawPath(ground);

    painter.setPen(isChosen() ? accent : ViewTokens::colour(Palette::textSecondary, *this));
    painter.setFont(font());
    const QRectF title(themeTileInsets.leading, preview.bottom() + themeTileSpacing, preview.width(),
                       fontMetrics().height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tolmo
