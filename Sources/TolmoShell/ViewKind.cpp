/*
 * Maps each view to its identifier, title, icon and command through switches without shared state,
 * and finds a view again by comparing identifiers.
 */
#include "TolmoShell/ViewKind.h"

#include <string>

namespace tolmo::ViewKinds {

std::string_view id(ViewKind view) {
    switch (view) {
    case ViewKind::mail:
        return "mail";
    case ViewKind::calendar:
        return "calendar";
    case ViewKind::tasks:
        return "tasks";
    }
    // Reached just by a value outside the enumerators; mail is the fallback here, as in the title
    // and icon lookups.
    return "mail";
}

std::string_view title(ViewKind view) {
    switch (view) {
    case ViewKind::mail:
        return "Mail";
    case ViewKind::calendar:
        return "Calendar";
    case ViewKind::tasks:
        return "Tasks";
    }
    return "Mail";
}

Icon icon(ViewKind view) {
    switch (view) {
    case ViewKind::mail:
        return Icon::mail;
    case ViewKind::calendar:
        return Icon::calendar;
    case ViewKind::tasks:
        return Icon::tasks;
    }
    return Icon::mail;
}

CommandID commandID(ViewKind view) {
    // Mail is the one view whose command does not start with its identifier: calendar gives
    // "calendar.open", mail gives "inbox.open".
    const std::string_view noun = view == ViewKind::mail ? "inbox" : id(view);
    return CommandID(std::string(noun) + ".open");
}

std::optional<ViewKind> fromID(std::string_view text) {
    // The match is exact and case-sensitive, so "Mail" and "inbox" find nothing.
    for (auto view : allCases)
        if (id(view) == text)
            return view;
    return std::nullopt;
}

} // namespace tolmo::ViewKinds
