#pragma once

// The composer's command vocabulary: the four main-window commands that open a composer, the two a composer
// window answers to, and "mail.save", which has a key but which nothing declares or runs (drafts are not
// kept).

#include "TolmoCommon/Commands/CommandBinding.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCompose/ComposeRequest.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tolmo::ComposeCommands {

inline const CommandID compose{"mail.compose"};
inline const CommandID reply{"mail.reply"};
inline const CommandID replyAll{"mail.replyAll"};
inline const CommandID forward{"mail.forward"};
inline const CommandID send{"mail.send"};
inline const CommandID attach{"mail.attach"};
inline const CommandID saveDraft{"mail.save"};

// "mail.send" and "mail.attach": what a composer declares, and what the main window counts as registered
// although it cannot run them.
const std::unordered_set<CommandID>& composerCommands();

using Open = std::function<void(const ComposeRequest&)>;

// Compose, reply, reply all and forward, in that order. They read the library and the viewer only when
// asked or run, and hand each run's fresh request to `open` at once. On the main thread.
std::vector<CommandBinding> bindings(std::shared_ptr<MailLibrary> library, std::shared_ptr<MailViewer> viewer,
                                     Open open);

} // namespace tolmo::ComposeCommands
