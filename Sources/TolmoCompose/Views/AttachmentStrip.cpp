/*
 * Shows the attachments as chips in a row that scrolls sideways. The list passed in stays the
 * caller's: a remove button only emits its chip's position, and the chip goes when show() is next
 * called with the shorter list. The layout holds the chips in list order followed by one stretch,
 * and both the rebuilding and the count rely on that last item.
 */
#include "TolmoCompose/Views/AttachmentStrip.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/ViewIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QToolButton>

namespace tolmo {
namespace {

// "Report.pdf, PDF document, 1.2 MB": the type as the desktop names it.
QString description(const OutgoingAttachment& attachment) {
    // A type name the database does not know gives an invalid type, and the raw MIME string is
    // shown instead.
    const auto type = QMimeDatabase().mimeTypeForName(QString::fromStdString(attachment.mimeType));
    const QString typeName = type.isValid() ? type.comment() : QString::fromStdString(attachment.mimeType);
    return PlainText::of(attachment.filename) + ", " + typeName + ", " +
           QLocale().formattedDataSize(qint64(attachment.data.size()));
}

} // namespace

AttachmentStrip::AttachmentStrip(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(10, 10, 10, 10);
    // The stretch pushes the chips to the left and must stay the last item.
    row_->addStretch(1);
    setWidget(content);
}

void AttachmentStrip::show(const std::vector<OutgoingAttachment>& attachments) {
    std::vector<Shown> shown;
    for (const auto& attachment : attachments)
        shown.push_back({attachment.filename, attachment.mimeType, attachment.data.size()});
    if (shown == shown_)
        return;
    shown_ = std::move(shown);
    // Every chip is rebuilt, because each has its position bound into its button: after the first
    // of three goes, the others must report 0 and 1. Stopping at one item spares the stretch. A
    // layout item does not own its widget, so both are deleted.
    while (row_->count() > 1) {
        auto* item = row_->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (std::size_t position = 0; position < attachments.size(); ++position)
        row_->insertWidget(int(position), chip(attachments[position], position));
    setFixedHeight(widget()->sizeHint().height() + (horizontalScrollBar()->isVisible() ? 12 : 0));
}

int AttachmentStrip::chips() const {
    return row_->count() - 1;
}

QWidget* AttachmentStrip::chip(const OutgoingAttachment& attachment, std::size_t position) {
    // Made without a parent; inserting it into the row gives it one.
    auto* chip = new QFrame;
    // The name limits the style sheet to the frame, so the labels and button inside keep their own
    // look.
    chip->setObjectName("attachmentChip");
    chip->setStyleSheet("#attachmentChip { border-radius: 8px; background: palette(midlight); }");
    PlainText::setToolTip(*chip, description(attachment));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* icon = new QLabel(chip);
    icon->setPixmap(ViewIcons::symbol("doc").pixmap(16, 16));
    row->addWidget(icon);
    auto* name = PlainText::label(PlainText::of(attachment.filename), chip);
    name->setMaximumWidth(220);
    // Cutting in the middle keeps both the start of the name and its extension readable; the
    // tooltip has the full name.
    name->setText(name->fontMetrics().elidedText(PlainText::of(attachment.filename), Qt::ElideMiddle, 220));
    row->addWidget(name);
    auto* remove = new QToolButton(chip);
    remove->setAutoRaise(true);
    remove->setIcon(ViewIcons::symbol("xmark.circle.fill"));
    remove->setFocusPolicy(Qt::NoFocus);
    PlainText::setToolTip(*remove, tr("Remove %1").arg(PlainText::of(attachment.filename)));
    connect(remove, &QToolButton::clicked, this, [this, position] { emit removeAsked(position); });
    row->addWidget(remove);
    return chip;
}

} // namespace tolmo
