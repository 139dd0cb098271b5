/*
 * Keeps the whole text in full_ and gives the QLabel only the part that fits, worked out by
 * clamped() for the current width. A new text, a resize or a font change works it out again from
 * full_, so a label that grows gets its cut words back.
 */
#include "TolmoMail/Views/ReaderLabel.h"

#include "TolmoCommon/Views/ViewTokens.h"

#include <QEvent>
#include <QTextLayout>

namespace tolmo {

ReaderLabel::ReaderLabel(int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWordWrap(lines != 1);
    // The width comes from the layout, not from the text, so a long subject cannot widen the pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ReaderLabel::setFullText(const QString& text) {
    // Header values are one line each; a stray line break would break the clamping.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (flat == full_)
        return;
    full_ = flat;
    setText(clamped(contentsRect().width()));
    updateGeometry();
}

void ReaderLabel::setSecondary(bool secondary) {
    secondary_ = secondary;
    applyColour();
}

// Returns the text itself when there is no line limit or no width yet.
QString ReaderLabel::clamped(int width) const {
    if (lines_ == 0 || width <= 0)
        return full_;
    if (lines_ == 1)
        return fontMetrics().elidedText(full_, Qt::ElideRight, width);
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    for (int index = 0; index < lines_; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text and cuts it. With two lines and a
        // first line of 30 characters, the second is everything from character 30 on, elided to
        // the width.
        if (index == lines_ - 1) {
            shown << fontMetrics().elidedText(full_.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        shown << full_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}

int ReaderLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const QString text = clamped(inner);
    const QRect bounds =
        fontMetrics().boundingRect(QRect(0, 0, qMax(inner, 1), 100000), Qt::TextWordWrap, text);
    // An empty text still takes the height of one line.
    return qMax(bounds.height(), fontMetrics().height()) + margins.top() + margins.bottom();
}

QSize ReaderLabel::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(full_) + 1;
    return {width, heightForWidth(width)};
}

QSize ReaderLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

void ReaderLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const QString text = clamped(contentsRect().width());
    // Setting an unchanged text would only ask the layout for more work during a resize.
    if (text != this->text())
        setText(text);
}

void ReaderLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
    else if (event->type() == QEvent::FontChange)
        setText(clamped(contentsRect().width()));
}

void ReaderLabel::applyColour() {
    if (!secondary_)
        return;
    const QColor colour = ViewTokens::colour(DesignTokens::Palette::textSecondary, *this);
    // setPalette() sends another palette change, which leads back here; this comparison ends the
    // round.
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}

} // namespace tolmo
