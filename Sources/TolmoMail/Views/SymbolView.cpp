/*
 * Looks the icon up once, at construction, and renders it centred in a fixed square of `size` by
 * `size`, in the one mode given then.
 */
#include "TolmoMail/Views/SymbolView.h"

#include "TolmoCommon/Views/ViewIcons.h"

#include <QPainter>

namespace tolmo {

SymbolView::SymbolView(std::string_view symbol, int size, QIcon::Mode mode, QWidget* parent)
    : QWidget(parent), icon_(ViewIcons::symbol(symbol)), mode_(mode) {
    setFixedSize(size, size);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    icon_.paint(&painter, rect(), Qt::AlignCenter, mode_);
}

} // namespace tolmo
