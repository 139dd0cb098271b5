/*
 * Draws a chip whose size follows from its text. The constructor sets the font that sizeHint
 * measures and paintEvent draws with, so the two must keep using the widget's own font, and the
 * fixed policy keeps layouts from stretching the tint.
 */
#include "TolmoCommandBar/Views/CommandChipView.h"

#include "TolmoCommandBar/Views/CommandBarStyle.h"

#include <QPainter>

namespace tolmo {
namespace {

constexpr int horizontalInset = 8;
constexpr int verticalInset = 3;
constexpr double radius = 8;

} // namespace

CommandChipView::CommandChipView(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setFont(CommandBarStyle::title3());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CommandChipView::sizeHint() const {
    auto metrics = fontMetrics();
    // Text 40 wide and 20 high gives 56 by 26; paintEvent takes the same insets off again.
    return {metrics.horizontalAdvance(text_) + 2 * horizontalInset, metrics.height() + 2 * verticalInset};
}

void CommandChipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CommandBarStyle::accent(*this, 0.18));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset),
                     Qt::AlignCenter | Qt::TextSingleLine, text_);
}

} // namespace tolmo
