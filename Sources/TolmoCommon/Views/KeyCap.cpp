/*
 * Shows a shortcut as a row of caps, one child widget for each key text of the chord. A cap works
 * out its size from its font and text and paints its own background, while the row only lines them
 * up. The chord is read once, in the constructor, so a changed shortcut needs a new row.
 */
#include "TolmoCommon/Views/KeyCap.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;

constexpr int capSpacing = 3;

} // namespace

KeyCap::KeyCap(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setFont(ViewTokens::font(DesignTokens::TypeRole::detail));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const {
    QFontMetricsF metrics(font());
    // The least width keeps a narrow letter from making a sliver: were it 18 with a padding of 4,
    // a text 6 wide would need 14 and still get 18.
    double width = std::max(keyCapMinWidth, metrics.horizontalAdvance(text_) + 2 * keyCapPaddingHorizontal);
    double height = metrics.height() + 2 * keyCapPaddingVertical;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(rect()), keyCapRadius, keyCapRadius);
    // Looked up at each paint, so a repaint after a theme change uses the new appearance.
    painter.fillPath(cap, WindowPalette::colour(SystemColour::quaternaryFill, ViewTokens::appearance(*this)));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

KeyCapRow::KeyCapRow(const KeyChord& chord, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(capSpacing);
    for (const auto& key : ShortcutText::keys(chord))
        row->addWidget(new KeyCap(QString::fromStdString(key), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace tolmo
