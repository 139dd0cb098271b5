#pragma once

// What the reading pane reads of the mail viewer, and the two things it asks of it: the viewer itself in
// the window (ViewerReaderSource), fixed values in the widget tests and the pictures.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoMail/Viewer/ReadingState.h"

#include <optional>
#include <string>

namespace tolmo {

class MailViewer;

class MessageReaderSource {
public:
    virtual ~MessageReaderSource() = default;

    virtual const ReadingState& reading() const = 0;
    virtual bool allowsRemoteContent() const = 0;
    // The user's attendee status for the invitation on show, when its event is stored.
    virtual const std::optional<std::string>& invitationResponse() const = 0;
    virtual bool isAnsweringInvitation() const = 0;

    // Allows the remote content of the message on show.
    virtual void loadRemoteContent() = 0;
    // Sends the attendee status; returns at once, the answer runs on its own.
    virtual void answerInvitation(std::string status) = 0;

    // Each told on the main thread after its field changed.
    virtual ChangeSignal& readingChanges() = 0;
    virtual ChangeSignal& permissionChanges() = 0;
    virtual ChangeSignal& responseChanges() = 0;
    virtual ChangeSignal& answeringChanges() = 0;
};

class ViewerReaderSource final : public MessageReaderSource {
public:
    explicit ViewerReaderSource(MailViewer& viewer) : viewer_(viewer) {}

    const ReadingState& reading() const override;
    bool allowsRemoteContent() const override;
    const std::optional<std::string>& invitationResponse() const override;
    bool isAnsweringInvitation() const override;
    void loadRemoteContent() override;
    void answerInvitation(std::string status) override;
    ChangeSignal& readingChanges() override;
    ChangeSignal& permissionChanges() override;
    ChangeSignal& responseChanges() override;
    ChangeSignal& answeringChanges() override;

private:
    MailViewer& viewer_;
};

} // namespace tolmo
