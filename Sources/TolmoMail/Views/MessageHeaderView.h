#pragma once

#include "TolmoMail/Reading/MessageHeaderText.h"

#include <QWidget>

namespace tolmo {

class ReaderLabel;

// The header block of the message on show: the subject, the sender and the date, and the To, Cc and
// attachment lines when the message has them. Every text is selectable and shown as it stands.
class MessageHeaderView : public QWidget {
public:
    explicit MessageHeaderView(QWidget* parent = nullptr);

    void show(const MessageHeaderText& text);
    const MessageHeaderText& shown() const { return shown_; }

    // For the tests: what each row holds and whether it is there.
    const ReaderLabel& subject() const { return *subject_; }
    const ReaderLabel& sender() const { return *sender_; }
    const ReaderLabel& date() const { return *date_; }
    const ReaderLabel& to() const { return *to_; }
    const ReaderLabel& cc() const { return *cc_; }
    const ReaderLabel& attachments() const { return *attachments_; }
    bool showsAttachments() const;

private:
    MessageHeaderText shown_;
    ReaderLabel* subject_;
    ReaderLabel* sender_;
    ReaderLabel* date_;
    ReaderLabel* to_;
    ReaderLabel* cc_;
    QWidget* attachmentRow_;
    ReaderLabel* attachments_;
};

} // namespace tolmo
