/*
 * Maps the kind of reading state to a body. The attachment line, invitation bar and banner are
 * decided from the content only while a message is showing, and stay off for the other kinds.
 */
#include "TolmoMail/Reading/ReadingLayout.h"

namespace tolmo {

ReadingLayout ReadingLayout::of(const ReadingState& reading, bool allowsRemoteContent) {
    switch (reading.kind()) {
    case ReadingState::Kind::nothingSelected:
        return {};
    case ReadingState::Kind::loading:
        return {.body = Body::progress};
    case ReadingState::Kind::failed:
        return {.body = Body::failure};
    case ReadingState::Kind::showing:
        break;
    }
    // Only the showing kind gets here, and the dereference relies on that kind having content.
    const MessageContent& content = *reading.content();
    return {.body = Body::page,
            .attachments = !content.attachmentNames.empty(),
            .invitationBar = content.invitation && content.invitation->asksForAnswer(),
            .banner = content.hasRemoteContent && !allowsRemoteContent};
}

} // namespace tolmo
