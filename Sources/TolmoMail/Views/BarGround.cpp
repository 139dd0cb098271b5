/*
 * Fills the whole widget with the hover tone, looked up afresh at each paint, nothing being
 * stored.
 */
#include "TolmoMail/Views/BarGround.h"

#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>

namespace tolmo {

BarGround::BarGround(QWidget* parent) : QWidget(parent) {}

void BarGround::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewTokens::colour(DesignTokens::Palette::hover, *this));
}

} // namespace tolmo
