/*
 * Stacks a symbol and a title between two equal stretches, which share the spare height and so
 * keep the content in the middle. Descriptions and buttons added later go in just above the
 * closing stretch, so they appear in the order of the calls.
 */
#include "TolmoCommon/Views/EmptyStateView.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"
#include "TolmoCommon/Views/ViewTokens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {
namespace {

constexpr int symbolSize = 44;
constexpr int spacing = 10;

} // namespace

EmptyStateView::EmptyStateView(std::string_view symbol, const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* layout = layout_ = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    auto* picture = new QLabel(this);
    picture->setPixmap(ViewIcons::symbol(symbol).pixmap(symbolSize, QIcon::Disabled));
    picture->setAlignment(Qt::AlignHCenter);
    layout->addWidget(picture);
    title_ = PlainText::label(title, this);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    title_->setFont(ViewTokens::font(DesignTokens::TypeRole::heading));
    title_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title_);
    layout->addStretch(1);
}

void EmptyStateView::setTitle(const QString& title) {
    title_->setText(title);
}

QString EmptyStateView::title() const {
    return title_->text();
}

void EmptyStateView::setDescription(const QString& description) {
    auto* label = PlainText::label(description, this);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    // The closing stretch is the last item. With stretch, symbol, title and stretch the count is
    // 4, so the label goes in at 3, right under the title.
    layout_->insertWidget(layout_->count() - 1, label);
}

QPushButton* EmptyStateView::addButton(const QString& title) {
    auto* button = new QPushButton(PlainText::title(title), this);
    // The alignment keeps the button at its own width instead of stretching it across the column.
    layout_->insertWidget(layout_->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

} // namespace tolmo
