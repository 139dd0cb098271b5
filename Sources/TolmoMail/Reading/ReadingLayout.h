#pragma once

// Which parts the reading pane stacks for a reading state: nothing but "No Message Selected"; or the
// message's header over a body (a progress indicator, the failure's sentence, or the page), with the
// invitation bar and the remote-content banner between them when the message on show calls for them.

#include "TolmoMail/Viewer/ReadingState.h"

#include <string_view>

namespace tolmo {

struct ReadingLayout {
    enum class Body { nothingSelected, progress, failure, page };

    Body body = Body::nothingSelected;
    bool attachments = false;   // the header's paperclip line (never while loading)
    bool invitationBar = false; // an invitation that asks for an answer
    bool banner = false;        // remote content not yet allowed

    static ReadingLayout of(const ReadingState& reading, bool allowsRemoteContent);

    friend bool operator==(const ReadingLayout&, const ReadingLayout&) = default;

    static constexpr std::string_view nothingSelected = "No Message Selected";
    static constexpr std::string_view bannerText = "This message contains remote content.";
    static constexpr std::string_view loadRemoteContent = "Load Remote Content";
};

} // namespace tolmo
