/*
 * Lays out a message's heading as a column of labels that is built once and refilled for each
 * message. show() keeps a copy of the prepared texts and writes them into the labels. A recipient
 * or attachment row whose text is absent is hidden, so the layout closes the gap.
 */
#include "TolmoMail/Views/MessageHeaderView.h"

#include "TolmoCommon/Views/PlainText.h"
#include "TolmoMail/Views/ReaderFonts.h"
#include "TolmoMail/Views/ReaderLabel.h"
#include "TolmoMail/Views/SymbolView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolmo {
namespace {

constexpr int inset = 16;
constexpr int rowSpacing = 4;
constexpr int recipientLines = 2;

void showOptional(ReaderLabel& label, const std::optional<std::string>& text) {
    label.setFullText(text ? PlainText::of(*text) : QString());
    label.setVisible(text.has_value());
}

} // namespace

MessageHeaderView::MessageHeaderView(QWidget* parent) : QWidget(parent) {
    // Set before the rest because the paperclip below takes its size from this widget's font
    // metrics.
    setFont(ReaderFonts::body());
    // Maximum keeps the header from growing taller than its content when the window has height to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(inset, inset, inset, inset);
    rows->setSpacing(rowSpacing);

    subject_ = new ReaderLabel(0, this);
    subject_->setFont(ReaderFonts::title());
    rows->addWidget(subject_);

    auto* senderRow = new QHBoxLayout;
    sender_ = new ReaderLabel(1, this);
    sender_->setFont(ReaderFonts::medium(ReaderFonts::body()));
    date_ = new ReaderLabel(1, this);
    date_->setSecondary(true);
    date_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    date_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    senderRow->addWidget(sender_, 1, Qt::AlignTop);
    senderRow->addWidget(date_, 0, Qt::AlignTop);
    rows->addLayout(senderRow);

    for (auto** line : {&to_, &cc_}) {
        *line = new ReaderLabel(recipientLines, this);
        (*line)->setSecondary(true);
        rows->addWidget(*line);
    }

    // A widget of its own, so that hiding it takes the paperclip and the text away together.
    attachmentRow_ = new QWidget(this);
    auto* attachmentLine = new QHBoxLayout(attachmentRow_);
    attachmentLine->setContentsMargins(0, 0, 0, 0);
    attachmentLine->setSpacing(rowSpacing);
    auto* paperclip = new SymbolView("paperclip", fontMetrics().height(), QIcon::Disabled, attachmentRow_);
    attachments_ = new ReaderLabel(1, attachmentRow_);
    attachments_->setSecondary(true);
    attachmentLine->addWidget(paperclip, 0, Qt::AlignVCenter);
    attachmentLine->addWidget(attachments_, 1);
    rows->addWidget(attachmentRow_);
}

// This name hides QWidget::show(), so a call without an argument does not compile on this type.
void MessageHeaderView::show(const MessageHeaderText& text) {
    shown_ = text;
    subject_->setFullText(PlainText::of(text.subject));
    sender_->setFullText(PlainText::of(text.sender));
    date_->setFullText(PlainText::of(text.date));
    showOptional(*to_, text.to);
    showOptional(*cc_, text.cc);
    attachments_->setFullText(text.attachments ? PlainText::of(*text.attachments) : QString());
    attachmentRow_->setVisible(text.attachments.has_value());
}

// isHidden() tells whether the row itself was hidden; isVisible() would also be false while a
// parent is not on screen.
bool MessageHeaderView::showsAttachments() const {
    return !attachmentRow_->isHidden();
}

} // namespace tolmo
