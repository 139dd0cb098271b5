/*
 * Passes each call of the list's interface straight to the mail viewer. The adapter holds only a
 * reference, so the viewer must outlive it, and it caches nothing. The three signals belong to
 * separate viewer fields, so a listener for one is not thereby subscribed to the others.
 */
#include "TolmoMail/MessageList/MessageListSource.h"

#include "TolmoMail/Viewer/MailViewer.h"

namespace tolmo {

bool ViewerListSource::hasScope() const {
    return viewer_.scope().has_value();
}

const std::vector<MessageEntry>& ViewerListSource::messages() const {
    return viewer_.messages();
}

std::optional<std::int64_t> ViewerListSource::selectedMessageID() const {
    return viewer_.selectedMessageID();
}

void ViewerListSource::setSelectedMessageID(std::optional<std::int64_t> id) {
    viewer_.setSelectedMessageID(id);
}

ChangeSignal& ViewerListSource::scopeChanges() {
    return viewer_.changes(MailViewer::Field::scope);
}

ChangeSignal& ViewerListSource::messageChanges() {
    return viewer_.changes(MailViewer::Field::messages);
}

ChangeSignal& ViewerListSource::selectionChanges() {
    return viewer_.changes(MailViewer::Field::selectedMessageID);
}

} // namespace tolmo
