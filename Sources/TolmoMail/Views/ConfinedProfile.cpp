/*
 * Sets up a web engine profile that serves one page from memory and puts requests through a load
 * rule. The order of calls matters: registerSchemes() first, then the constructor, which installs
 * the filter and the scheme handler, then serve() before a page loads that address. The filter
 * judges a request first, and the handler answers those of the page scheme.
 */
#include "TolmoMail/Views/ConfinedProfile.h"

#include "TolmoMail/MessagePage/LoadRule.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace tolmo {
namespace {

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// Asked on whichever thread the engine calls it: the permission is an atomic.
class ConfinedProfile::Filter final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    std::atomic<bool> remoteAllowed = false;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // Whatever is neither the main frame nor an image stays `other`, so a subframe is not
        // judged as a page.
        LoadRule::Kind kind = LoadRule::Kind::other;
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            kind = LoadRule::Kind::page;
        else if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage)
            kind = LoadRule::Kind::image;
        // Held in a local because the string_view below points into it.
        const QByteArray url = info.requestUrl().toEncoded();
        info.block(!LoadRule::allows(std::string_view(url.constData(), std::size_t(url.size())), kind,
                                     remoteAllowed.load()));
    }
};

class ConfinedProfile::Pages final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QUrl url;
    QByteArray page;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // The whole address has to match, query included. Before the first serve() the stored one
        // is empty, so a request fails.
        if (job->requestUrl() != url) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Owned by the job, so it lasts while the engine reads the reply. It holds its own
        // QByteArray, so a later serve() does not change a reply under way.
        auto* buffer = new QBuffer(job);
        buffer->setData(page);
        job->reply("text/html;charset=utf-8", buffer);
    }
};

void ConfinedProfile::registerSchemes() {
    QWebEngineUrlScheme page(bytes(LoadRule::pageScheme));
    // Host syntax fits the "://page/" authority that pageURL() writes; an inline address such as
    // cid:part1 has a path only.
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    page.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(page);
    QWebEngineUrlScheme inlineParts(inlineScheme);
    inlineParts.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    inlineParts.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(inlineParts);
}

QUrl ConfinedProfile::pageURL(std::string_view path) {
    // The slash is added here: "a/b" ends in ://page/a/b.
    return QUrl(QString::fromLatin1(bytes(LoadRule::pageScheme)) + "://page/" +
                QString::fromUtf8(bytes(path)));
}

ConfinedProfile::ConfinedProfile(QObject* parent, bool scripts) {
    // No storage name: off the record, nothing kept on disk.
    profile_ = new QWebEngineProfile(parent);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    // The profile does not take ownership of an interceptor, so the filter is made its child to
    // live exactly as long.
    filter_ = new Filter(profile_);
    profile_->setUrlRequestInterceptor(filter_);
    pages_ = new Pages(profile_);
    profile_->installUrlSchemeHandler(bytes(LoadRule::pageScheme), pages_);
    auto* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
}

void ConfinedProfile::setRemoteAllowed(bool allowed) {
    // Read at each request: one already judged is not judged again, so images blocked earlier need
    // a new load.
    filter_->remoteAllowed = allowed;
}

void ConfinedProfile::serve(const QUrl& url, QByteArray page) {
    pages_->url = url;
    pages_->page = std::move(page);
}

} // namespace tolmo
