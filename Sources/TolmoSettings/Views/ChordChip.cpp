/*
 * Shows one chord as key caps beside a remove button; a click only runs the given callback, and
 * the chip itself stays as it is.
 */
#include "TolmoSettings/Views/ChordChip.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/Views/KeyCap.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tolmo {

ChordChip::ChordChip(const KeyChord& chord, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), chord_(chord) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new KeyCapRow(chord));
    remove_ = new QToolButton;
    remove_->setAutoRaise(true);
    remove_->setIcon(ViewIcons::icon(Icon::close));
    remove_->setIconSize(ViewIcons::size(IconSize::rowButton()));
    // The button has only an icon, so this text serves as both tooltip and accessible name, such
    // as "Remove Ctrl+K".
    const QString name = QStringLiteral("Remove ") + PlainText::of(ShortcutText::text(chord));
    PlainText::setToolTip(*remove_, name);
    remove_->setAccessibleName(name);
    // `remove` must hold a function, since calling an empty one throws.
    connect(remove_, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); });
    row->addWidget(remove_);
}

} // namespace tolmo
