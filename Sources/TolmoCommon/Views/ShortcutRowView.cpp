/*
 * Lays out a shortcut row once, from the data passed in: the title, then its caps or a note that
 * it has none. The row is not kept, so a changed binding needs a new view.
 */
#include "TolmoCommon/Views/ShortcutRowView.h"

#include "TolmoCommon/Keyboard/ShortcutText.h"
#include "TolmoCommon/Views/KeyCap.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/TokenText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace tolmo {
namespace {

using DesignTokens::Palette;
using DesignTokens::TypeRole;

constexpr int rowSpacing = 10;
constexpr int capSpacing = 4;

} // namespace

ShortcutRowView::ShortcutRowView(const ShortcutRow& row, QWidget* parent) : QWidget(parent) {
    setFixedHeight(rowHeight);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(rowSpacing);
    // Takes all the spare width, so the caps line up at the right edge.
    line->addWidget(new TokenText(PlainText::of(row.title), TypeRole::row, Palette::textPrimary), 1);
    if (row.isUnbound()) {
        line->addWidget(
            new TokenText(QStringLiteral("Not assigned"), TypeRole::detail, Palette::textTertiary));
    } else {
        auto* caps = new QHBoxLayout;
        caps->setSpacing(capSpacing);
        // Each cap holds a whole chord, so a binding with two chords shows two caps.
        for (const auto& chord : row.chords)
            caps->addWidget(new KeyCap(QString::fromStdString(ShortcutText::text(chord))));
        line->addLayout(caps);
    }
    if (!row.isAvailable) {
        // An effect on the row dims its children too; the widget takes ownership of it.
        auto* dimmed = new QGraphicsOpacityEffect(this);
        dimmed->setOpacity(DesignTokens::Metrics::unavailableRowOpacity);
        setGraphicsEffect(dimmed);
        setToolTip(QStringLiteral("Not available yet"));
    }
}

} // namespace tolmo
