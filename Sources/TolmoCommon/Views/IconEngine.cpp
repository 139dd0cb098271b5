/*
 * Renders an embedded SVG in whatever colour applies at the moment of drawing. The colour is
 * chosen from the mode, written into the SVG's text and only then parsed. Finished images go into
 * Qt's application-wide pixmap cache under a key that includes the colour, so a changed palette
 * leads to a new image and not a stale one.
 */
#include "TolmoCommon/Views/IconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace tolmo {
namespace {

// The embedded drawings, read once each.
const QByteArray& source(const QString& resource) {
    static QHash<QString, QByteArray> sources;
    auto found = sources.find(resource);
    if (found == sources.end()) {
        QFile file(resource);
        // A drawing that can't be opened is remembered as empty bytes: it isn't tried again, and
        // isNull reports it.
        found = sources.insert(resource, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

} // namespace

IconEngine::IconEngine(QString resource, bool filled, std::optional<QColor> tint)
    : resource_(std::move(resource)), filled_(filled), tint_(tint) {}

QColor IconEngine::colour(QIcon::Mode mode) const {
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    // The tint replaces the normal and active colour only; disabled and selected icons still
    // follow the palette.
    return tint_.value_or(palette.color(QPalette::Active, QPalette::WindowText));
}

// Lucide draws with "currentColor" and no fill; the colour goes in as text, so the SVG renderer needs no
// notion of a current colour.
QByteArray IconEngine::drawing(const QColor& colour) const {
    QByteArray svg = source(resource_);
    // This form has no alpha, as in "#ff0000", so paint brings the alpha in as opacity.
    const QByteArray name = colour.name(QColor::HexRgb).toLatin1();
    svg.replace("currentColor", name);
    if (filled_)
        svg.replace("fill=\"none\"", "fill=\"" + name + "\"");
    return svg;
}

void IconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor ink = colour(mode);
    QSvgRenderer renderer(drawing(ink));
    painter->save();
    // Multiplied with the opacity already set: ink at half alpha on a painter at 0.5 draws at
    // 0.25.
    painter->setOpacity(painter->opacity() * ink.alphaF());
    renderer.render(painter, QRectF(rect));
    painter->restore();
}

QPixmap IconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QColor ink = colour(mode);
    // The key names everything the image depends on; the state is left out because paint ignores
    // it.
    QString cacheKey = QStringLiteral("tolmo.icon:%1:%2:%3:%4x%5")
                           .arg(resource_)
                           .arg(filled_)
                           .arg(ink.rgba(), 8, 16, QLatin1Char('0'))
                           .arg(size.width())
                           .arg(size.height());
    QPixmap image;
    if (QPixmapCache::find(cacheKey, &image))
        return image;
    image = QPixmap(size);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is shared with the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(), size), mode, state);
    }
    QPixmapCache::insert(cacheKey, image);
    return image;
}

QSize IconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return size;
}

QIconEngine* IconEngine::clone() const {
    return new IconEngine(resource_, filled_, tint_);
}

QString IconEngine::key() const {
    return QStringLiteral("tolmo.lucide");
}

bool IconEngine::isNull() {
    return source(resource_).isEmpty();
}

} // namespace tolmo
