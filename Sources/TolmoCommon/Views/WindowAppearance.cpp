/*
 * Decides between light and dark and puts the result on the whole application. A new choice and a
 * change on the desktop both lead to the same update, which acts when the outcome differs from the
 * current one.
 */
#include "TolmoCommon/Views/WindowAppearance.h"

#include "TolmoCommon/Views/DesktopColorScheme.h"
#include "TolmoCommon/Views/WindowPalette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace tolmo {

WindowAppearance::WindowAppearance(ThemeChoice choice, DesktopColorScheme* desktop, QObject* parent)
    : QObject(parent), choice_(choice), desktop_(desktop) {
    if (desktop_)
        connect(desktop_, &DesktopColorScheme::changed, this, &WindowAppearance::update);
    // Applied directly, as update() would do nothing when the wanted appearance equals the initial
    // light one, and the palette would never be set.
    appearance_ = wanted();
    apply(appearance_);
}

void WindowAppearance::setChoice(ThemeChoice choice) {
    if (choice == choice_)
        return;
    choice_ = choice;
    update();
}

Appearance WindowAppearance::wanted() const {
    return ThemeChoices::appearance(choice_).value_or(
        desktop_ && desktop_->prefersDark() ? Appearance::dark : Appearance::light);
}

void WindowAppearance::update() {
    auto appearance = wanted();
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    apply(appearance_);
    // Emitted after the palette is set, so listeners already find the new one.
    emit appearanceChanged(appearance_);
}

void WindowAppearance::apply(Appearance appearance) {
    // Replacing the style makes Qt polish the widgets again, so it is skipped when Fusion is
    // already in place.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(WindowPalette::of(appearance));
}

} // namespace tolmo
