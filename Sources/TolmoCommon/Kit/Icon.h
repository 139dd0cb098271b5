#pragma once

// The closed set of icons the program draws. Each ships as a single-colour template image in the kit's
// resources, named by its asset name, and is coloured where it is drawn.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

enum class Icon {
    inbox,
    file,
    fileText,
    fileImage,
    fileSheet,
    fileArchive,
    fileCalendar,
    star,
    sent,
    drafts,
    archive,
    spam,
    trash,
    folder,
    sliders,
    user,
    sync,
    keyboard,
    search,
    calendar,
    sidebar,
    sidebarRight,
    tasks,
    compose,
    moon,
    sun,
    help,
    close,
    reply,
    replyAll,
    forward,
    attach,
    flag,
    plus,
    chevron,
    chevronLeft,
    chevronRight,
    more,
    mail,
    expand,
    enter,
    pin,
    video,
    check,
    minus,
    square,
    alert,
    bold,
    italic,
    underline,
    list,
    listOrdered,
    heading1,
    heading2,
    heading3,
    pilcrow,
    quote,
    palette,
    textSize,
    type,
    strikethrough,
    code,
    pencil,
    unlink,
    link
};

inline constexpr std::size_t iconCount = std::size_t(Icon::link) + 1;

// Every icon in declaration order.
const std::array<Icon, iconCount>& allIcons();

// The case name, and back (exact letter case).
std::string_view rawValue(Icon icon);
template <typename E> std::optional<E> fromRawValue(std::string_view text);
template <> std::optional<Icon> fromRawValue<Icon>(std::string_view text);

// The resource the image is loaded from: the case name followed by "Icon".
std::string assetName(Icon icon);
// The icon of the Lucide set that the artwork is drawn from.
std::string_view lucideName(Icon icon);

// The system's sidebar row size, which sizes the icons of sidebar rows.
enum class SidebarRowSize { small, medium, large };

// Where an icon sits, which fixes its square size.
class IconSize {
public:
    enum class Place { sidebar, toolbar, viewSwitch, menuBar, rowButton };

    static IconSize sidebar(SidebarRowSize rowSize) { return IconSize(Place::sidebar, rowSize); }
    static IconSize toolbar() { return IconSize(Place::toolbar); }
    static IconSize viewSwitch() { return IconSize(Place::viewSwitch); }
    static IconSize menuBar() { return IconSize(Place::menuBar); }
    static IconSize rowButton() { return IconSize(Place::rowButton); }

    Place place() const { return place_; }
    // The side of the square image.
    double points() const;

    friend bool operator==(const IconSize&, const IconSize&) = default;

private:
    explicit IconSize(Place place, SidebarRowSize rowSize = SidebarRowSize::medium)
        : place_(place), rowSize_(rowSize) {}

    Place place_;
    SidebarRowSize rowSize_; // counts only for the sidebar
};

// What sidebar rows draw their icons at.
inline IconSize sidebarIconSize(SidebarRowSize rowSize) {
    return IconSize::sidebar(rowSize);
}

} // namespace tolmo
