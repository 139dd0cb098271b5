#pragma once

#include "TolmoMail/Viewer/MessageContent.h"

#include <QWebEngineView>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace tolmo {

// The HTML body of the message on show, on a confined profile of its own that runs no scripts,
// plugins or PDF viewer and reads no local files. The page comes from our own scheme, never from the
// network; a request filter lets through only what the load rule allows, whichever thread asks; inline
// parts are served from memory; only the page the view loads is ever navigated to, and a clicked link
// opens outside when it may. Each page carries a generation: a late answer for an older page changes
// nothing, and a page that fails shows the fallback page rather than the previous message.
class MessageWebView : public QWebEngineView {
    Q_OBJECT

public:
    // Before the application object is made: the engine drops requests of schemes it learns later.
    static void registerSchemes();

    explicit MessageWebView(QWidget* parent = nullptr);
    ~MessageWebView() override;

    // Loads the page unless the same HTML with the same permission and the same inline parts is the page
    // asked for already.
    void show(const MessageContent& content, bool allowsRemoteContent);

    std::uint64_t generation() const;
    // The current page failed and the fallback page is on show.
    bool showsFallback() const { return showsFallback_; }

signals:
    // The current page finished loading (the fallback page after a failure).
    void pageShown();

private:
    struct Engine;
    void loaded(std::uint64_t generation, bool ok);

    std::unique_ptr<Engine> engine_;
    struct Shown {
        std::string html;
        bool remote;
    };
    std::optional<Shown> shown_;
    bool showsFallback_ = false;
};

} // namespace tolmo
