#pragma once

// The command table of the mail window: getting new mail, opening and rebuilding a folder by name, and the
// gestures on the selected message, each with the sentence that says why it cannot run now. The command
// bar, the menus, the toolbar and the keys reach them only through these bindings.

#include "TolmoCommon/Commands/CommandBinding.h"
#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Commands/CommandValue.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoMail/Engine/MailLibrary.h"
#include "TolmoMail/Viewer/MailViewer.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolmo::MailCommands {

inline const CommandID getNewMail{"mail.get"};
inline const CommandID openFolder{"folder.open"};
inline const CommandID rebuildFolder{"folder.rebuild"};
inline const CommandID loadRemoteContent{"message.load"};
inline const CommandID markRead{"message.read"};
inline const CommandID markUnread{"message.unread"};
inline const CommandID flag{"message.flag"};
inline const CommandID unflag{"message.unflag"};
inline const CommandID deleteMessage{"message.delete"};
inline const CommandID archiveMessage{"message.archive"};
inline const CommandID moveMessage{"message.move"};
inline const CommandID undoMove{"move.undo"};
inline const CommandID nextMessage{"message.next"};
inline const CommandID previousMessage{"message.previous"};

// The fourteen bindings in the order above, made afresh on each call. The closures hold what they are
// given for as long as the bindings live; `showMail` (the shell's: back from the settings to the mail)
// is called by "folder.open" only. On the main thread.
std::vector<CommandBinding> bindings(std::shared_ptr<MailLibrary> library, std::shared_ptr<MailViewer> viewer,
                                     std::shared_ptr<Toasts> toasts, std::function<void()> showMail);

// A folder as a command value: its name, its row id in decimal and its account's address (none while that
// account is not loaded). None for a folder without an id.
std::optional<CommandValue> folderValue(const FolderRecord& folder, const MailLibrary& library);
std::optional<CommandValue> folderValue(const FolderRecord& folder, const std::vector<AccountRecord>& accounts);

} // namespace tolmo::MailCommands
