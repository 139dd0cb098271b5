#include "TolmoMail/Views/MessageWebView.h"

#include "TolmoMail/MessagePage/InlinePartKey.h"
#include "TolmoMail/MessagePage/LoadRule.h"
#include "TolmoMail/MessagePage/OutsideLink.h"
#include "TolmoMail/MessagePage/PageText.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QProcess>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <atomic>
#include <map>
#include <mutex>

namespace tolmo {
namespace {

constexpr char inlineScheme[] = "cid";

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

QUrl pageURL(std::uint64_t generation) {
    return QUrl(QString::fromLatin1(bytes(LoadRule::pageScheme)) + "://page/" + QString::number(generation));
}

// Asked on whichever thread the engine calls it: the permission is an atomic.
class RequestFilter final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    std::atomic<bool> remoteAllowed = false;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        LoadRule::Kind kind = LoadRule::Kind::other;
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            kind = LoadRule::Kind::page;
        else if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage)
            kind = LoadRule::Kind::image;
        const QByteArray url = info.requestUrl().toEncoded();
        info.block(!LoadRule::allows(std::string_view(url.constData(), std::size_t(url.size())), kind,
                                     remoteAllowed.load()));
    }
};

// The page of the current generation; any other one fails.
class PageHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    std::uint64_t generation = 0;
    QByteArray page;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (job->requestUrl() != pageURL(generation)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(page);
        job->reply("text/html;charset=utf-8", buffer);
    }
};

class InlinePartHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    std::map<std::string, MessageContent::InlinePart> parts;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QByteArray url = job->requestUrl().toEncoded();
        const auto found =
            parts.find(InlinePartKey::of(std::string_view(url.constData(), std::size_t(url.size()))));
        if (found == parts.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(reinterpret_cast<const char*>(found->second.data.data()),
                        qsizetype(found->second.data.size()));
        job->reply(bytes(found->second.mimeType), buffer);
    }
};

// The desktop's handler for the address. A platform without one of its own (offscreen, minimal) asks
// xdg-open itself, with the address as its one argument and no shell between.
void openOutside(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
}

// Only the page the view loads is a navigation; a clicked link opens outside when it may.
class MessagePage final : public QWebEnginePage {
public:
    MessagePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    QUrl current;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && url == current && type != NavigationTypeLinkClicked)
            return true;
        if (type == NavigationTypeLinkClicked) {
            const QByteArray href = url.toEncoded();
            if (const auto link =
                    OutsideLink::normalised(std::string_view(href.constData(), std::size_t(href.size()))))
                openOutside(QUrl::fromEncoded(bytes(*link), QUrl::StrictMode));
            else
                qWarning("A link of a message was not opened: its scheme may not open outside.");
        }
        return false;
    }
    // target=_blank and window.open: no second window, ever.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

struct MessageWebView::Engine {
    QWebEngineProfile* profile;
    RequestFilter* filter;
    PageHandler* pages;
    InlinePartHandler* inlineParts;
    MessagePage* page;
    std::uint64_t generation = 0;
};

void MessageWebView::registerSchemes() {
    QWebEngineUrlScheme page(bytes(LoadRule::pageScheme));
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    page.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(page);
    QWebEngineUrlScheme inlineParts(inlineScheme);
    inlineParts.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    inlineParts.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(inlineParts);
}

MessageWebView::MessageWebView(QWidget* parent)
    : QWebEngineView(parent), engine_(std::make_unique<Engine>()) {
    // No storage name: off the record, nothing kept on disk.
    engine_->profile = new QWebEngineProfile(this);
    engine_->profile->setHttpCacheType(QWebEngineProfile::NoCache);
    engine_->filter = new RequestFilter(engine_->profile);
    engine_->profile->setUrlRequestInterceptor(engine_->filter);
    engine_->pages = new PageHandler(engine_->profile);
    engine_->profile->installUrlSchemeHandler(bytes(LoadRule::pageScheme), engine_->pages);
    engine_->inlineParts = new InlinePartHandler(engine_->profile);
    engine_->profile->installUrlSchemeHandler(inlineScheme, engine_->inlineParts);
    auto* settings = engine_->profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    engine_->page = new MessagePage(engine_->profile, this);
    setPage(engine_->page);
    // Judged by the load of our page alone: a refused navigation (a meta refresh, a form) ends a load too.
    connect(engine_->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.url() != engine_->page->current)
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            loaded(engine_->generation, true);
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            loaded(engine_->generation, false);
    });
}

MessageWebView::~MessageWebView() {
    // The page goes before its profile.
    delete engine_->page;
}

std::uint64_t MessageWebView::generation() const {
    return engine_->generation;
}

void MessageWebView::show(const MessageContent& content, bool allowsRemoteContent) {
    // Two messages may share their HTML but not their parts: new parts are a new page too, or the engine
    // would show the images it already has.
    if (shown_ && shown_->html == content.html && shown_->remote == allowsRemoteContent &&
        engine_->inlineParts->parts == content.inlineParts)
        return;
    shown_ = Shown{content.html, allowsRemoteContent};
    if (engine_->inlineParts->parts != content.inlineParts) {
        engine_->inlineParts->parts = content.inlineParts;
        engine_->profile->clearHttpCache();
    }
    engine_->filter->remoteAllowed = allowsRemoteContent;
    showsFallback_ = false;
    const auto generation = ++engine_->generation;
    engine_->pages->generation = generation;
    engine_->pages->page = bytes(PageText::page(content.html, allowsRemoteContent));
    engine_->page->current = pageURL(generation);
    engine_->page->load(engine_->page->current);
}

void MessageWebView::loaded(std::uint64_t generation, bool ok) {
    if (generation != engine_->generation)
        return;
    if (!ok && !showsFallback_) {
        qWarning("message document failed");
        showsFallback_ = true;
        engine_->filter->remoteAllowed = false;
        const auto next = ++engine_->generation;
        engine_->pages->generation = next;
        engine_->pages->page = bytes(PageText::fallback());
        engine_->page->current = pageURL(next);
        engine_->page->load(engine_->page->current);
        return;
    }
    emit pageShown();
}

} // namespace tolmo
