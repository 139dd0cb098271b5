#pragma once

#include "TolmoMail/Reading/MessageReaderSource.h"
#include "TolmoMail/Reading/ReadingDates.h"
#include "TolmoMail/Reading/ReadingLayout.h"

#include <QStackedWidget>

namespace tolmo {

class EmptyStateView;
class InvitationBarView;
class MessageHeaderView;
class MessageWebView;
class RemoteContentBanner;

// The reading column of the mail window, drawn from the viewer's reading state alone: "No Message
// Selected"; else the message's header over a progress indicator while it loads, over the failure's
// sentence when it could not be read, or over its page, with the invitation bar and the remote-content
// banner between when the message calls for them. It keeps nothing of its own: each change of the
// reading state, the remote-content permission or the invitation's answer draws it again. The banner's
// button and the invitation's answers go to the viewer.
class MessageReaderView : public QStackedWidget {
    Q_OBJECT

public:
    // The source outlives the pane. MessageWebView::registerSchemes() must have run before the
    // application object was made.
    explicit MessageReaderView(MessageReaderSource& source, QWidget* parent = nullptr);

    const ReadingLayout& layout() const { return layout_; }
    const EmptyStateView& nothingSelected() const { return *nothingSelected_; }
    const MessageHeaderView& header() const { return *header_; }
    const InvitationBarView& invitationBar() const { return *invitationBar_; }
    const RemoteContentBanner& banner() const { return *banner_; }
    const EmptyStateView& failure() const { return *failure_; }
    MessageWebView& webView() const { return *webView_; }

private:
    void redraw();

    MessageReaderSource& source_;
    ReadingDates dates_;
    ReadingLayout layout_;
    EmptyStateView* nothingSelected_;
    QWidget* message_;
    MessageHeaderView* header_;
    InvitationBarView* invitationBar_;
    RemoteContentBanner* banner_;
    QStackedWidget* body_;
    QWidget* progress_;
    EmptyStateView* failure_;
    MessageWebView* webView_;
};

} // namespace tolmo
