#pragma once

// The appearance every window takes: the user's theme choice, or for "Automatic" the desktop's
// preference. It sets the Fusion style and the palette of that appearance on the whole application, so
// each widget repaints in it.

#include "TolmoCommon/ThemeChoice.h"

#include <QObject>

namespace tolmo {

class DesktopColorScheme;

class WindowAppearance : public QObject {
    Q_OBJECT

public:
    // `desktop` may be null (no desktop to follow: automatic is light); it must outlive this object.
    WindowAppearance(ThemeChoice choice, DesktopColorScheme* desktop, QObject* parent = nullptr);

    void setChoice(ThemeChoice choice);
    ThemeChoice choice() const { return choice_; }
    Appearance appearance() const { return appearance_; }

    // The style and palette of `appearance` on the running application.
    static void apply(Appearance appearance);

signals:
    void appearanceChanged(tolmo::Appearance appearance);

private:
    Appearance wanted() const;
    void update();

    ThemeChoice choice_;
    DesktopColorScheme* desktop_;
    Appearance appearance_ = Appearance::light;
};

} // namespace tolmo
