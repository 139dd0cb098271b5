/*
 * Paints a single line of text and a thin separator line as lightweight widgets. The text's size
 * hint and its painting measure with the same widget font, so the comparison that decides on
 * eliding holds. Colours are looked up in each paint, whereas the font is set once at
 * construction.
 */
#include "TolmoCommon/Views/TokenText.h"

#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QFontMetrics>
#include <QPainter>

namespace tolmo {

TokenText::TokenText(const QString& text, DesignTokens::TypeRole role, DesignTokens::Palette colour,
                     QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
    setFont(ViewTokens::font(role));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A new text may change the size hint, so the layout has to be told as well as the widget
// repainted. An equal text costs neither.
void TokenText::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QSize TokenText::sizeHint() const {
    QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

// A minimum width of 0 lets a layout squeeze the text below its hint; paintEvent then elides it.
QSize TokenText::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void TokenText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ViewTokens::colour(colour_, *this));
    // Elided only when given less than it asked for: elidedText cuts a text that exactly fits.
    QString shown = width() < sizeHint().width()
                        ? QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width())
                        : text_;
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

Hairline::Hairline(QWidget* parent) : QWidget(parent) {
    // The widget takes one logical pixel in the layout, but paintEvent fills just one device pixel
    // of it: at a ratio of 2, the upper half.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), ViewTokens::hairline(*this)),
                     WindowPalette::colour(SystemColour::separator, ViewTokens::appearance(*this)));
}

} // namespace tolmo
