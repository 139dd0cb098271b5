/*
 * Draws a symbol with wrapped text beside it, both sized from the caption font. The height, the
 * line count and the painting all use the same font, text width and line limit, so the space asked
 * of the layout matches what is drawn.
 */
#include "TolmoCommon/Views/NoticeLine.h"

#include "TolmoCommon/Views/SystemStyle.h"
#include "TolmoCommon/Views/TextLines.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tolmo {
namespace {

constexpr int spacing = 6;

QFont noticeFont() {
    return SystemStyle::font(SystemStyle::TextStyle::caption);
}
int symbolSize() {
    return int(std::ceil(QFontMetricsF(noticeFont()).height()));
}

} // namespace

NoticeLine::NoticeLine(std::string_view symbol, const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), symbol_(symbol), text_(text), maxLines_(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy a layout would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NoticeLine::setText(const QString& text) {
    text_ = text;
    // A new text may wrap to another number of lines, so the layout has to ask for the height
    // again before the repaint.
    updateGeometry();
    update();
}

double NoticeLine::textWidth(int width) const {
    // With a symbol of 16, a width of 240 leaves 218 for the text.
    return width - symbolSize() - spacing;
}

int NoticeLine::lineCount() const {
    const double line = QFontMetricsF(noticeFont()).height();
    // Rounded to the nearest whole, since the division of two fractional heights may land just
    // below it.
    return int(std::lround(TextLines::height(text_, noticeFont(), textWidth(width()), maxLines_) / line));
}

int NoticeLine::heightForWidth(int width) const {
    return int(std::ceil(TextLines::height(text_, noticeFont(), textWidth(width), maxLines_)));
}

QSize NoticeLine::sizeHint() const {
    const int width = 240;
    return {width, heightForWidth(width)};
}

QSize NoticeLine::minimumSizeHint() const {
    return {symbolSize() * 4, symbolSize()};
}

void NoticeLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = SystemStyle::secondary(*this);
    const int size = symbolSize();
    ViewIcons::symbol(symbol_, colour).paint(&painter, QRect(0, 0, size, size));
    painter.setPen(colour);
    TextLines::draw(painter, text_, noticeFont(), QRectF(size + spacing, 0, textWidth(width()), height()),
                    maxLines_);
}

} // namespace tolmo
