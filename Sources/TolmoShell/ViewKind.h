#pragma once

#include "TolmoCommon/Commands/CommandID.h"
#include "TolmoCommon/Kit/Icon.h"

#include <array>
#include <optional>
#include <string_view>

namespace tolmo {

// The surfaces the main window switches between when settings are not shown. Every launch starts on mail.
enum class ViewKind { mail, calendar, tasks };

namespace ViewKinds {

inline constexpr std::array<ViewKind, 3> allCases{ViewKind::mail, ViewKind::calendar, ViewKind::tasks};

// "mail", "calendar", "tasks": the surface identifier too.
std::string_view id(ViewKind view);
// "Mail", "Calendar", "Tasks".
std::string_view title(ViewKind view);
Icon icon(ViewKind view);
// The command that shows the view: "inbox.open" (the mail view opens on the inbox), "calendar.open",
// "tasks.open".
CommandID commandID(ViewKind view);
std::optional<ViewKind> fromID(std::string_view id);

} // namespace ViewKinds

} // namespace tolmo
