#pragma once

// One key of a chord drawn as a key cap, and a chord as its row of caps (the shortcut overview, hints).

#include "TolmoCommon/Keyboard/KeyChord.h"

#include <QWidget>

namespace tolmo {

class KeyCap : public QWidget {
public:
    explicit KeyCap(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// One cap per entry of ShortcutText::keys, in order.
class KeyCapRow : public QWidget {
public:
    explicit KeyCapRow(const KeyChord& chord, QWidget* parent = nullptr);
};

} // namespace tolmo
