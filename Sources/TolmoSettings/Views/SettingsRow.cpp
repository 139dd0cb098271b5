/*
 * Composes a row from a label column that takes the spare width and an optional control. The
 * constructor that takes a title builds its column with label() and delegates, so both forms share
 * one layout.
 */
#include "TolmoSettings/Views/SettingsRow.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoSettings/Views/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolmo {
using DesignTokens::Palette;
using DesignTokens::TypeRole;

QWidget* SettingsRow::label(const QString& title, const QString& detail) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new TokenLabel(title, TypeRole::row, Palette::textPrimary));
    if (!detail.isEmpty())
        layout->addWidget(new TokenLabel(detail, TypeRole::caption, Palette::textSecondary));
    return column;
}

SettingsRow::SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent)
    : SettingsRow(label(title, detail), control, parent) {}

SettingsRow::SettingsRow(QWidget* label, QWidget* control, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    // Null when the given label has no QVBoxLayout; label() installs one, so rows made from a
    // title have a column to add to.
    labelColumn_ = qobject_cast<QVBoxLayout*>(label->layout());
    row->addWidget(label, 1);
    // Without a control the label has the whole row.
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
}

} // namespace tolmo
