#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>

namespace tolmo {

// The composer's handle on its editor: what the model asks of the page it never sees. The window's editor
// implements it; until the window gives one, the model has none.
class EditorBridge {
public:
    virtual ~EditorBridge() = default;

    // The edited HTML. Throws when the editor has no page yet, its script failed or it gave no text.
    virtual boost::asio::awaitable<std::string> html() = 0;
};

} // namespace tolmo
