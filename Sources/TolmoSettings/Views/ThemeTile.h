#pragma once

#include "TolmoCommon/ThemeChoice.h"

#include <QAbstractButton>

namespace tolmo {

// One theme to choose on the Appearance page: a miniature window in that theme's colours over its title,
// framed in the accent while chosen. The whole tile takes the click.
class ThemeTile : public QAbstractButton {
public:
    explicit ThemeTile(ThemeChoice choice, QWidget* parent = nullptr);

    ThemeChoice choice() const { return choice_; }
    bool isChosen() const { return isChecked(); }
    void setChosen(bool chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The window ground a tile's preview draws for one appearance, whatever the application shows.
    static QColor windowGround(Appearance appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeChoice choice_;
};

} // namespace tolmo
