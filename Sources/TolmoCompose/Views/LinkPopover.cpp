/*
 * Asks for a link address in a popup frame and emits chosen() with the accepted form. popUp()
 * places and shows it; Return or the Add button calls add(), which either hides it and emits or
 * shows the refusal.
 */
#include "TolmoCompose/Views/LinkPopover.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCompose/Editor/LinkAddress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolmo {

LinkPopover::LinkPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* row = new QHBoxLayout;
    address_ = new QLineEdit(QStringLiteral("https://"), this);
    address_->setPlaceholderText(tr("Address"));
    address_->setFixedWidth(260);
    auto* add = new QPushButton(tr("Add"), this);
    add->setDefault(true);
    row->addWidget(address_);
    row->addWidget(add);
    column->addLayout(row);
    refusal_ = PlainText::label(PlainText::of(LinkAddress::refusal), this);
    refusal_->setWordWrap(true);
    QPalette red = refusal_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x3a, 0x3a));
    refusal_->setPalette(red);
    refusal_->hide();
    column->addWidget(refusal_);
    connect(address_, &QLineEdit::returnPressed, this, &LinkPopover::add);
    connect(add, &QPushButton::clicked, this, &LinkPopover::add);
    // textEdited comes from the user's typing, not from setText(), so the refusal goes at the
    // first change made to the address.
    connect(address_, &QLineEdit::textEdited, refusal_, &QWidget::hide);
}

void LinkPopover::popUp(QWidget* anchor) {
    // The popup is reused, so a refusal left from last time is hidden before adjustSize() fits the
    // frame.
    refusal_->hide();
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    address_->setFocus();
    address_->selectAll();
}

void LinkPopover::add() {
    const auto typed = address_->text().toStdString();
    const auto accepted = LinkAddress::accepted(typed);
    if (!accepted) {
        refusal_->show();
        adjustSize();
        return;
    }
    // Hidden first, so the popup is closed before listeners act on the link.
    hide();
    emit chosen(QString::fromStdString(*accepted));
}

} // namespace tolmo
