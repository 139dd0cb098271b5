#pragma once

#include "TolmoMail/MessageList/MessageListSource.h"

#include <QStackedWidget>
#include <functional>

class QListView;
class QTimer;

namespace tolmo {

class EmptyStateView;
class MessageListModel;
class MessageRowDelegate;

// The middle column of the mail window: "No Mailbox Selected" without a list, "No Messages" for an empty
// one, else the rows, whose selection is the viewer's both ways. The dates are computed again at the
// start of every minute by one timer for the whole list.
class MessageListView : public QStackedWidget {
    Q_OBJECT

public:
    // Seconds since 1970.
    using Clock = std::function<double()>;
    static constexpr std::string_view noMailbox = "No Mailbox Selected";
    static constexpr std::string_view noMessages = "No Messages";

    explicit MessageListView(MessageListSource& source, QWidget* parent = nullptr);
    MessageListView(MessageListSource& source, Clock clock, QWidget* parent = nullptr);

    QListView& list() const { return *list_; }
    const EmptyStateView& emptyState() const { return *empty_; }
    const MessageRowDelegate& delegate() const { return *delegate_; }
    bool showsRows() const;

private:
    void showState();
    void selectViewerRow();
    void listSelectionChanged();
    void minutePassed();

    MessageListSource& source_;
    Clock clock_;
    MessageListModel* model_;
    MessageRowDelegate* delegate_;
    QListView* list_;
    EmptyStateView* empty_;
    QTimer* minute_;
    bool syncing_ = false; // the selection is being copied one way: the echo is not copied back
};

} // namespace tolmo
