/*
 * Holds one table that ties each icon to its raw name and its Lucide name, and answers the name
 * lookups from it. Going from icon to name is a plain index by enum value, which is right only
 * while the rows follow the enum, so a compile-time check guards the order. Going from a raw name
 * to an icon is a search through the rows. Icon sizes are separate and depend only on where the
 * icon sits and, in a sidebar, on the row size.
 */
#include "TolmoCommon/Kit/Icon.h"

#include <algorithm>

namespace tolmo {
namespace {

// The views point at string literals, so the names handed out stay valid for the whole run.
struct IconNames {
    Icon icon;
    std::string_view raw;
    std::string_view lucide;
};

// A new icon needs its row at the same position as its enumerator. iconCount is taken from the
// last enumerator, link, so one added after it must also replace it there. Lucide names can
// repeat, as "calendar" does for fileCalendar and calendar, so they cannot be mapped back to an
// icon.
constexpr std::array<IconNames, iconCount> iconNames{{
    {Icon::inbox, "inbox", "inbox"},
    {Icon::file, "file", "file"},
    {Icon::fileText, "fileText", "file-text"},
    {Icon::fileImage, "fileImage", "file-image"},
    {Icon::fileSheet, "fileSheet", "file-spreadsheet"},
    {Icon::fileArchive, "fileArchive", "file-archive"},
    {Icon::fileCalendar, "fileCalendar", "calendar"},
    {Icon::star, "star", "star"},
    {Icon::sent, "sent", "send"},
    {Icon::drafts, "drafts", "pencil-line"},
    {Icon::archive, "archive", "archive"},
    {Icon::spam, "spam", "shield-alert"},
    {Icon::trash, "trash", "trash"},
    {Icon::folder, "folder", "folder"},
    {Icon::sliders, "sliders", "sliders-horizontal"},
    {Icon::user, "user", "user"},
    {Icon::sync, "sync", "rotate-cw"},
    {Icon::keyboard, "keyboard", "keyboard"},
    {Icon::search, "search", "search"},
    {Icon::calendar, "calendar", "calendar"},
    {Icon::sidebar, "sidebar", "panel-left"},
    {Icon::sidebarRight, "sidebarRight", "panel-right"},
    {Icon::tasks, "tasks", "list-todo"},
    {Icon::compose, "compose", "square-pen"},
    {Icon::moon, "moon", "moon"},
    {Icon::sun, "sun", "sun"},
    {Icon::help, "help", "circle-question-mark"},
    {Icon::close, "close", "x"},
    {Icon::reply, "reply", "reply"},
    {Icon::replyAll, "replyAll", "reply-all"},
    {Icon::forward, "forward", "forward"},
    {Icon::attach, "attach", "paperclip"},
    {Icon::flag, "flag", "flag"},
    {Icon::plus, "plus", "plus"},
    {Icon::chevron, "chevron", "chevron-down"},
    {Icon::chevronLeft, "chevronLeft", "chevron-left"},
    {Icon::chevronRight, "chevronRight", "chevron-right"},
    {Icon::more, "more", "ellipsis"},
    {Icon::mail, "mail", "mail"},
    {Icon::expand, "expand", "maximize-2"},
    {Icon::enter, "enter", "corner-down-left"},
    {Icon::pin, "pin", "map-pin"},
    {Icon::video, "video", "video"},
    {Icon::check, "check", "check"},
    {Icon::minus, "minus", "minus"},
    {Icon::square, "square", "square"},
    {Icon::alert, "alert", "triangle-alert"},
    {Icon::bold, "bold", "bold"},
    {Icon::italic, "italic", "italic"},
    {Icon::underline, "underline", "underline"},
    {Icon::list, "list", "list"},
    {Icon::listOrdered, "listOrdered", "list-ordered"},
    {Icon::heading1, "heading1", "heading-1"},
    {Icon::heading2, "heading2", "heading-2"},
    {Icon::heading3, "heading3", "heading-3"},
    {Icon::pilcrow, "pilcrow", "pilcrow"},
    {Icon::quote, "quote", "quote"},
    {Icon::palette, "palette", "palette"},
    {Icon::textSize, "textSize", "a-arrow-up"},
    {Icon::type, "type", "type"},
    {Icon::strikethrough, "strikethrough", "strikethrough"},
    {Icon::code, "code", "code"},
    {Icon::pencil, "pencil", "pencil"},
    {Icon::unlink, "unlink", "unlink"},
    {Icon::link, "link", "link"},
}};

// A missing row is caught too: it leaves a value-initialised entry at the end, whose icon is inbox
// rather than the one expected there.
constexpr bool inDeclarationOrder() {
    for (std::size_t i = 0; i < iconNames.size(); ++i)
        if (iconNames[i].icon != Icon(i))
            return false;
    return true;
}
static_assert(inDeclarationOrder(), "one row per icon, in declaration order");

// There is no range check, so the icon must be a declared enumerator and not an integer cast to
// the type.
const IconNames& names(Icon icon) {
    return iconNames[std::size_t(icon)];
}

} // namespace

const std::array<Icon, iconCount>& allIcons() {
    // Filled on the first call and kept, so the returned reference stays good afterwards.
    static const std::array<Icon, iconCount> icons = [] {
        std::array<Icon, iconCount> all{};
        std::transform(iconNames.begin(), iconNames.end(), all.begin(),
                       [](const IconNames& n) { return n.icon; });
        return all;
    }();
    return icons;
}

std::string_view rawValue(Icon icon) {
    return names(icon).raw;
}

template <> std::optional<Icon> fromRawValue<Icon>(std::string_view text) {
    // No two rows share a raw name, so the first match is the only one, and empty text matches
    // none.
    for (const IconNames& n : iconNames)
        if (n.raw == text)
            return n.icon;
    return std::nullopt;
}

std::string assetName(Icon icon) {
    // fileText gives "fileTextIcon"; the Lucide name "file-text" plays no part in it.
    return std::string(rawValue(icon)) + "Icon";
}

std::string_view lucideName(Icon icon) {
    return names(icon).lucide;
}

double IconSize::points() const {
    switch (place_) {
    case Place::sidebar:
        switch (rowSize_) {
        case SidebarRowSize::small:
            return 16;
        case SidebarRowSize::large:
            return 24;
        case SidebarRowSize::medium:
            return 20;
        }
        // Without this return, a row size outside the enumeration would fall through to the
        // toolbar's 16.
        return 20;
    case Place::toolbar:
    case Place::menuBar:
        return 16;
    case Place::viewSwitch:
    case Place::rowButton:
        return 14;
    }
    return 16;
}

} // namespace tolmo
