/*
 * Turns formatting and reading requests into scripts for the editor view, and the script's
 * callback into an awaitable result.
 */
#include "TolmoCompose/Views/WebEditorBridge.h"

#include "TolmoCompose/Editor/EditorPage.h"
#include "TolmoPlatform/Suspension.h"

#include <QVariant>

namespace tolmo {

void WebEditorBridge::format(std::string_view command, std::optional<std::string_view> value) {
    if (view_)
        view_->run(EditorPage::formatScript(command, value));
}

boost::asio::awaitable<std::string> WebEditorBridge::html() {
    if (!view_)
        throw NotReady();
    auto text = std::make_shared<std::optional<std::string>>();
    co_await suspend([&](std::shared_ptr<Resumption> resumption) {
        view_->run(std::string(EditorPage::readScript), [text, resumption](const QVariant& value) {
            // A failed script, or a view destroyed during the wait, answers with an invalid value;
            // the text then stays unset and becomes NotReady below. An empty string still counts
            // as a result.
            if (value.typeId() == QMetaType::QString)
                *text = value.toString().toStdString();
            resumption->resume();
        });
    });
    if (!*text)
        throw NotReady();
    co_return std::move(**text);
}

} // namespace tolmo
