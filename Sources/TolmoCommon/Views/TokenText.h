#pragma once

// A line of text in a type role and a palette colour, resolved each time it paints, so it follows light
// and dark. The text is always drawn as the characters it holds.

#include "TolmoCommon/Kit/DesignTokens.h"

#include <QWidget>

namespace tolmo {

class TokenText : public QWidget {
public:
    TokenText(const QString& text, DesignTokens::TypeRole role, DesignTokens::Palette colour,
              QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    DesignTokens::Palette colour_;
};

// A hairline: one device pixel of the separator colour across the widget's top.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolmo
