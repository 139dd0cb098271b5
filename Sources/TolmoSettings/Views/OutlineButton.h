#pragma once

#include "TolmoCommon/Kit/Icon.h"

#include <QAbstractButton>

namespace tolmo {

// The settings header's back button: an icon and a word in a rounded outline, filled while the pointer is
// over it or it is pressed.
class OutlineButton : public QAbstractButton {
public:
    OutlineButton(Icon icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
};

} // namespace tolmo
