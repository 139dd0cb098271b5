/*
 * Shows either an empty state or a message column made of a header, optional bars and a body. Four
 * change signals lead to the same redraw(), which asks ReadingLayout what belongs on screen and
 * then fills the parts from the source. Presses in the banner and the invitation bar are handed to
 * the source and do not alter the widgets here directly.
 */
#include "TolmoMail/Views/MessageReaderView.h"

#include "TolmoCommon/Views/ChangeBridge.h"
#include "TolmoCommon/Views/EmptyStateView.h"
#include "TolmoCommon/Views/PlainText.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoMail/Reading/InvitationBarText.h"
#include "TolmoMail/Reading/MessageHeaderText.h"
#include "TolmoMail/Views/InvitationBarView.h"
#include "TolmoMail/Views/MessageHeaderView.h"
#include "TolmoMail/Views/MessageWebView.h"
#include "TolmoMail/Views/RemoteContentBanner.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace tolmo {
namespace {

constexpr int progressWidth = 120;

QWidget* centredProgress(QWidget* parent) {
    auto* frame = new QWidget(parent);
    auto* layout = new QVBoxLayout(frame);
    auto* bar = new QProgressBar(frame);
    // A minimum and maximum of 0 make Qt show a busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(progressWidth);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return frame;
}

} // namespace

MessageReaderView::MessageReaderView(MessageReaderSource& source, QWidget* parent)
    : QStackedWidget(parent), source_(source) {
    nothingSelected_ = new EmptyStateView("envelope", PlainText::of(ReadingLayout::nothingSelected), this);
    addWidget(nothingSelected_);

    message_ = new QWidget(this);
    auto* column = new QVBoxLayout(message_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new MessageHeaderView(message_);
    invitationBar_ = new InvitationBarView(message_);
    banner_ = new RemoteContentBanner(message_);
    body_ = new QStackedWidget(message_);
    progress_ = centredProgress(body_);
    failure_ = new EmptyStateView("exclamationmark.triangle", {}, body_);
    webView_ = new MessageWebView(body_);
    // The three pointers have different types, so the list's type is spelled out; a plain braced
    // list would not compile.
    for (auto* part : std::initializer_list<QWidget*>{progress_, failure_, webView_})
        body_->addWidget(part);
    column->addWidget(header_);
    column->addWidget(invitationBar_);
    column->addWidget(banner_);
    column->addWidget(new Hairline(message_));
    column->addWidget(body_, 1);
    addWidget(message_);

    connect(banner_, &RemoteContentBanner::loadPressed, this, [this] { source_.loadRemoteContent(); });
    connect(invitationBar_, &InvitationBarView::answered, this,
            [this](const QString& status) { source_.answerInvitation(status.toStdString()); });
    for (auto* signal : {&source_.readingChanges(), &source_.permissionChanges(), &source_.responseChanges(),
                         &source_.answeringChanges()})
        connect(new ChangeBridge(*signal, this), &ChangeBridge::changed, this, &MessageReaderView::redraw);
    redraw();
}

void MessageReaderView::redraw() {
    const ReadingState& reading = source_.reading();
    layout_ = ReadingLayout::of(reading, source_.allowsRemoteContent());
    // Leaves before the reading's entry is used below. The message column keeps its old contents
    // behind the empty state.
    if (layout_.body == ReadingLayout::Body::nothingSelected) {
        setCurrentWidget(nothingSelected_);
        return;
    }
    // Dereferenced where the layout asks for attachments, the invitation bar or the page, so
    // ReadingLayout must not ask for those without content.
    const MessageContent* content = reading.content();
    static const std::vector<std::string> noAttachments;
    header_->show(MessageHeaderText::of(
        reading.entry()->message, layout_.attachments ? content->attachmentNames : noAttachments, dates_));
    // While hidden, the bar keeps its last texts; it is filled again before it is made visible.
    if (layout_.invitationBar)
        invitationBar_->show(
            InvitationBarText::of(*content->invitation, source_.invitationResponse(), dates_),
            source_.invitationResponse(), source_.isAnsweringInvitation());
    invitationBar_->setVisible(layout_.invitationBar);
    banner_->setVisible(layout_.banner);
    switch (layout_.body) {
    case ReadingLayout::Body::progress:
        body_->setCurrentWidget(progress_);
        break;
    case ReadingLayout::Body::failure:
        failure_->setTitle(PlainText::of(reading.sentence()));
        body_->setCurrentWidget(failure_);
        break;
    case ReadingLayout::Body::page:
        // Called on each redraw in this state, even if just the invitation answer changed, and
        // with the current permission for remote content.
        webView_->show(*content, source_.allowsRemoteContent());
        body_->setCurrentWidget(webView_);
        break;
    // Already dealt with by the early return; listed so that the switch names this value too.
    case ReadingLayout::Body::nothingSelected:
        break;
    }
    // Comes last, so the column's parts are filled before it is brought to the front.
    setCurrentWidget(message_);
}

} // namespace tolmo
