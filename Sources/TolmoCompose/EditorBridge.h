#pragma once

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolmo {

// The composer's handle on its editor: what the model and the format bar ask of the page they never see.
// The window's editor implements it; until the window gives one, the model has none.
class EditorBridge {
public:
    // The editor has no page (not yet made, or gone with its window), or the page gave no text.
    struct NotReady : std::runtime_error {
        NotReady() : std::runtime_error("The editor is not ready.") {}
    };

    virtual ~EditorBridge() = default;

    // One editing command ("bold", "createLink" with its address...) on the selection. Without a page it
    // does nothing, and a command the page cannot run changes nothing.
    virtual void format(std::string_view command, std::optional<std::string_view> value = std::nullopt) = 0;
    // The edited HTML. Throws NotReady, or the page's own error when its script failed.
    virtual boost::asio::awaitable<std::string> html() = 0;
};

} // namespace tolmo
