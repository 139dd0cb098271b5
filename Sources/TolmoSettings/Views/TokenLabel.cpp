/*
 * Keeps a label's text colour in step with light and dark by writing it into the widget's own
 * palette. The colour is applied on construction and again on each PaletteChange event. setPalette
 * raises that same event, so applyColour returns early once the colour is in place, which ends the
 * recursion.
 */
#include "TolmoSettings/Views/TokenLabel.h"

#include "TolmoCommon/Views/ViewTokens.h"

#include <QEvent>

namespace tolmo {

TokenLabel::TokenLabel(const QString& text, DesignTokens::TypeRole role, DesignTokens::Palette colour,
                       QWidget* parent)
    : QLabel(parent), colour_(colour) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setFont(ViewTokens::font(role));
    applyColour();
}

TokenLabel* TokenLabel::warning(const QString& text, DesignTokens::TypeRole role) {
    auto* label = new TokenLabel(text, role, DesignTokens::Palette::textPrimary);
    label->tone_ = Tone::warning;
    // The constructor has already applied the ordinary text colour, as `tone_` was not yet set
    // then.
    label->applyColour();
    return label;
}

QColor TokenLabel::warningColour(const QWidget& widget) {
    return ViewTokens::appearance(widget) == Appearance::dark ? QColor(0xFF, 0x6B, 0x5E)
                                                              : QColor(0xC4, 0x2B, 0x1C);
}

void TokenLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void TokenLabel::applyColour() {
    const QColor colour = tone_ == Tone::warning ? warningColour(*this) : ViewTokens::colour(colour_, *this);
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own = palette();
    // The test above reads the current group only, so all three get the colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::WindowText, colour);
    setPalette(own);
}

} // namespace tolmo
