#pragma once

#include "TolmoCommon/Kit/DesignTokens.h"

#include <QLabel>

namespace tolmo {

// Text of the settings pages that wraps onto as many lines as it needs, in a type role and a colour it
// takes again from each new palette, so it follows light and dark. Always the characters it holds.
class TokenLabel : public QLabel {
public:
    enum class Tone { palette, warning };

    TokenLabel(const QString& text, DesignTokens::TypeRole role, DesignTokens::Palette colour,
               QWidget* parent = nullptr);
    // In the warning red (a refusal, a failure).
    static TokenLabel* warning(const QString& text,
                               DesignTokens::TypeRole role = DesignTokens::TypeRole::row);

    // The warning red of an appearance.
    static QColor warningColour(const QWidget& widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    DesignTokens::Palette colour_;
    Tone tone_ = Tone::palette;
};

} // namespace tolmo
