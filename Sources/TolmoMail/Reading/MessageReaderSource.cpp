/*
 * Forwards each call of the reading pane straight to the mail viewer and keeps no state of its
 * own. The four change signals are the viewer's own, one per field, so a listener pairs each
 * signal with the getter of that field. The viewer is held by reference and must outlive this
 * object.
 */
#include "TolmoMail/Reading/MessageReaderSource.h"

#include "TolmoMail/Viewer/MailViewer.h"

namespace tolmo {

const ReadingState& ViewerReaderSource::reading() const {
    return viewer_.reading();
}

bool ViewerReaderSource::allowsRemoteContent() const {
    return viewer_.allowsRemoteContent();
}

const std::optional<std::string>& ViewerReaderSource::invitationResponse() const {
    return viewer_.invitationResponse();
}

bool ViewerReaderSource::isAnsweringInvitation() const {
    return viewer_.isAnsweringInvitation();
}

void ViewerReaderSource::loadRemoteContent() {
    viewer_.loadRemoteContent();
}

void ViewerReaderSource::answerInvitation(std::string status) {
    viewer_.answerInvitation(std::move(status));
}

ChangeSignal& ViewerReaderSource::readingChanges() {
    return viewer_.changes(MailViewer::Field::reading);
}

// The remote-content banner depends on this field as well as on the reading state, so a pane needs
// this signal besides readingChanges.
ChangeSignal& ViewerReaderSource::permissionChanges() {
    return viewer_.changes(MailViewer::Field::allowsRemoteContent);
}

ChangeSignal& ViewerReaderSource::responseChanges() {
    return viewer_.changes(MailViewer::Field::invitationResponse);
}

ChangeSignal& ViewerReaderSource::answeringChanges() {
    return viewer_.changes(MailViewer::Field::isAnsweringInvitation);
}

} // namespace tolmo
