/*
 * Builds a row as a snapshot of one binding. The constructor copies the binding and whether the
 * model is waiting for it, then shows one of three things on the right: the button that stops the
 * wait, "Not assigned", or a chip for each chord. The buttons call the model with the binding's id
 * and leave the row as it is; new state is shown by building another row. After construction just
 * the stop button's colour is updated, through changeEvent() and colourStop().
 */
#include "TolmoSettings/Views/ShortcutSettingsRow.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoSettings/Views/ChordChip.h"
#include "TolmoSettings/Views/SettingsRow.h"
#include "TolmoSettings/Views/TokenLabel.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

QToolButton* borderless(const QString& text) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setText(text);
    return button;
}

} // namespace

ShortcutSettingsRow::ShortcutSettingsRow(const ShortcutRow& row, ShortcutsSectionModel& model,
                                         QWidget* parent)
    : QWidget(parent), row_(row), waiting_(model.waitingID() == row.id()) {
    // A copy for the handlers below, which run long after the constructor's `row` argument may be
    // gone.
    const auto id = row.id();
    const QString title = PlainText::of(row.title);

    // Has no parent yet, like `controls` below; both are handed to the SettingsRow built at the
    // end.
    auto* label = SettingsRow::label(title, {});
    auto* column = qobject_cast<QVBoxLayout*>(label->layout());
    if (!row.isAvailable) {
        notAvailable_ =
            new TokenLabel(QStringLiteral("Not available yet"), TypeRole::caption, Palette::textSecondary);
        column->addWidget(notAvailable_);
    }
    // The model's refusal names one binding, and the other rows leave it out.
    if (const auto& refusal = model.refusal(); refusal && refusal->bindingID == id) {
        refusal_ = TokenLabel::warning(PlainText::of(refusal->text), TypeRole::caption);
        column->addWidget(refusal_);
    }

    auto* controls = new QWidget;
    auto* keys = new QHBoxLayout(controls);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(6);
    if (waiting_) {
        auto* stop = borderless(QStringLiteral("Press a key…"));
        PlainText::setToolTip(*stop, QStringLiteral("Stop waiting (Esc)"));
        connect(stop, &QToolButton::clicked, this, [&model] { model.stopWaiting(); });
        keys->addWidget(stop);
        stop_ = stop;
        // Must follow the assignment of stop_, since colourStop() returns at once while that is
        // null.
        colourStop();
    } else if (row.isUnbound()) {
        notAssigned_ =
            new TokenLabel(QStringLiteral("Not assigned"), TypeRole::detail, Palette::textTertiary);
        notAssigned_->setWordWrap(false);
        keys->addWidget(notAssigned_);
    } else {
        for (const auto& chord : row.chords) {
            // The handler holds copies of the chord and the id but a reference to the model, which
            // therefore has to outlive the row.
            auto* chip = new ChordChip(chord, [&model, chord, id] { model.remove(chord, id); });
            keys->addWidget(chip);
            chips_.push_back(chip);
        }
    }
    // Left out while this row waits, since a key is already being asked for. "Reset" below does
    // not depend on the wait.
    if (!waiting_) {
        auto* add = new QToolButton;
        add->setAutoRaise(true);
        add->setIcon(ViewIcons::icon(Icon::plus));
        add->setIconSize(ViewIcons::size(IconSize::rowButton()));
        PlainText::setToolTip(*add, QStringLiteral("Add a key"));
        add->setAccessibleName(QStringLiteral("Add a key to ") + title);
        connect(add, &QToolButton::clicked, this, [&model, id] { model.add(id); });
        keys->addWidget(add);
        add_ = add;
    }
    if (!row.isDefault) {
        auto* reset = borderless(QStringLiteral("Reset"));
        PlainText::setToolTip(*reset, QStringLiteral("Back to the keys tolmo ships with"));
        connect(reset, &QToolButton::clicked, this, [&model, id] { model.reset(id); });
        keys->addWidget(reset);
        reset_ = reset;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsRow(label, controls));
    if (!row.isAvailable) {
        // The effect covers the whole row, controls included, but dims them without disabling
        // them.
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(DesignTokens::Metrics::unavailableRowOpacity);
        setGraphicsEffect(dim);
    }
}

void ShortcutSettingsRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The button text colour set on the stop button does not follow a new palette by itself, so it
    // is worked out again here.
    if (event->type() == QEvent::PaletteChange)
        colourStop();
}

void ShortcutSettingsRow::colourStop() {
    if (!stop_)
        return;
    const QColor accent = ViewTokens::colour(Palette::accent, *this);
    if (stop_->palette().color(QPalette::ButtonText) == accent)
        return;
    // Starts from the button's present palette, so that the text role alone is replaced.
    auto palette = stop_->palette();
    palette.setColor(QPalette::ButtonText, accent);
    stop_->setPalette(palette);
}

} // namespace tolmo
