/*
 * Builds the card as one vertical layout of heading, rule and content, and paints the rounded
 * ground behind them. Callers fill the content layout after construction, through addContent or
 * the layout itself.
 */
#include "TolmoCommon/Views/SettingsCard.h"

#include "TolmoCommon/Kit/DesignTokens.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolmo {
namespace {

using namespace DesignTokens::Metrics;
using DesignTokens::Palette;
using DesignTokens::TypeRole;

constexpr int contentSpacing = 8;
constexpr int contentTop = 8;

QMargins margins(const EdgeInsets& insets) {
    // QMargins takes left, top, right, bottom; the casts cut off any fraction.
    return {int(insets.leading), int(insets.top), int(insets.trailing), int(insets.bottom)};
}

} // namespace

SettingsCard::SettingsCard(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent) {
    auto* card = new QVBoxLayout(this);
    // The heading and the content bring their own insets, so the rule between them can run the
    // card's full width.
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(margins(settingsCardHeadingInsets));
    // The stretch of 1 gives the title the spare width and pushes the action to the right edge.
    heading->addWidget(new TokenText(title.toUpper(), TypeRole::sectionLabel, Palette::textTertiary), 1);
    if (action)
        heading->addWidget(action, 0, Qt::AlignVCenter);
    card->addLayout(heading);
    card->addWidget(new Hairline);

    content_ = new QVBoxLayout;
    content_->setSpacing(contentSpacing);
    int inset = int(settingsCardContentInset);
    content_->setContentsMargins(inset, contentTop, inset, inset);
    // Nested in the card's layout, so widgets added to it later become children of the card.
    card->addLayout(content_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SettingsCard::addContent(QWidget* widget) {
    content_->addWidget(widget);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(ground, ViewTokens::colour(Palette::cardInner, *this));
}

} // namespace tolmo
