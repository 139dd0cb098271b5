#pragma once

#include "TolmoCompose/EditorBridge.h"
#include "TolmoCompose/Views/EditorWebView.h"

#include <QPointer>

namespace tolmo {

// The bridge to the window's editor view, which it never owns: the window's widgets do. Until a view is
// given, and once it has gone, formatting does nothing and reading throws NotReady. Lives on the main
// thread.
class WebEditorBridge final : public EditorBridge {
public:
    void setView(EditorWebView* view) { view_ = view; }
    EditorWebView* view() const { return view_; }

    void format(std::string_view command, std::optional<std::string_view> value = std::nullopt) override;
    boost::asio::awaitable<std::string> html() override;

private:
    QPointer<EditorWebView> view_;
};

} // namespace tolmo
