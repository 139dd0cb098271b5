/*
 * Paints a disc with initials centred on it. The letters and the hue are worked out once, from the
 * name and address given at construction, so another person needs another view; the hue is turned
 * into a colour at each paint.
 */
#include "TolmoCommon/Views/InitialsAvatarView.h"

#include "TolmoCommon/Kit/Initials.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QPainter>
#include <cmath>

namespace tolmo {

InitialsAvatarView::InitialsAvatarView(double diameter, std::optional<std::string> name, std::string address,
                                       QWidget* parent)
    : QWidget(parent), diameter_(diameter), letters_(QString::fromStdString(Initials::of(name, address))),
      hue_(Initials::hue(name, address)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor InitialsAvatarView::colour() const {
    return ViewTokens::colour(Initials::colour(hue_));
}

QFont InitialsAvatarView::letterFont() const {
    QFont font = this->font();
    // Qt takes only pixel sizes above zero, so a tiny disc still gets 1; fractions are cut off,
    // 12.8 giving 12.
    font.setPixelSize(std::max(1, int(InitialsAvatar::letterSize(diameter_))));
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize InitialsAvatarView::sizeHint() const {
    int side = int(std::ceil(diameter_));
    return {side, side};
}

void InitialsAvatarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget may be larger than the disc: a diameter of 36.5 asks for 37 pixels and leaves
    // 0.25 on each side.
    QRectF disc((width() - diameter_) / 2, (height() - diameter_) / 2, diameter_, diameter_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(disc);
    painter.setFont(letterFont());
    painter.setPen(Qt::white);
    painter.drawText(disc, Qt::AlignCenter, letters_);
}

} // namespace tolmo
