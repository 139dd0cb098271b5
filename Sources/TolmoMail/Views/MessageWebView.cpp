/*
 * Shows a message body by handing its bytes to a confined profile and opening them under a URL
 * made from a running number. A call to show() replaces the inline parts, sets the remote
 * permission, serves the page and opens it, in that order. The outcome comes back through
 * loadingChanged to loaded(), which either announces the page or starts the fallback page under a
 * new number.
 */
#include "TolmoMail/Views/MessageWebView.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/MessagePage/InlinePartKey.h"
#include "TolmoMail/MessagePage/PageText.h"
#include "TolmoMail/Views/ConfinedPage.h"
#include "TolmoMail/Views/ConfinedProfile.h"

#include <QBuffer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <map>

namespace tolmo {
namespace {

const Log log{"MessageWebView"};

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Each load gets a URL of its own, which is how the result of an older page is told from the
// current one's.
QUrl pageURL(std::uint64_t generation) {
    return ConfinedProfile::pageURL(std::to_string(generation));
}

// Answers requests for inline parts from a map that show() replaces with each new message's parts.
class InlinePartHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    std::map<std::string, MessageContent::InlinePart> parts;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QByteArray url = job->requestUrl().toEncoded();
        // The key is computed from the encoded URL, whose bytes stay alive in the local variable
        // during the lookup.
        const auto found =
            parts.find(InlinePartKey::of(std::string_view(url.constData(), std::size_t(url.size()))));
        if (found == parts.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The buffer is the job's child, so it lasts as long as the reply, and it holds its own
        // copy of the bytes, so replacing the parts meanwhile does not disturb it.
        auto* buffer = new QBuffer(job);
        buffer->setData(reinterpret_cast<const char*>(found->second.data.data()),
                        qsizetype(found->second.data.size()));
        job->reply(bytes(found->second.mimeType), buffer);
    }
};

} // namespace

struct MessageWebView::Engine {
    explicit Engine(QObject* owner) : confined(owner, false) {}
    ConfinedProfile confined;
    InlinePartHandler* inlineParts = nullptr;
    ConfinedPage* page = nullptr;
    std::uint64_t generation = 0;
};

void MessageWebView::registerSchemes() {
    ConfinedProfile::registerSchemes();
}

MessageWebView::MessageWebView(QWidget* parent)
    : QWebEngineView(parent), engine_(std::make_unique<Engine>(this)) {
    auto* profile = engine_->confined.profile();
    engine_->inlineParts = new InlinePartHandler(profile);
    profile->installUrlSchemeHandler(ConfinedProfile::inlineScheme, engine_->inlineParts);
    engine_->page = new ConfinedPage(profile, this);
    setPage(engine_->page);
    // Judged by the load of our page alone: a refused navigation (a meta refresh, a form) ends a load too.
    connect(engine_->page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.url() != engine_->page->current())
            return;
        // Started and stopped loads are neither success nor failure and are passed over.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            log.info("message document loaded");
            loaded(engine_->generation, true);
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            log.error({"message document failed: ", logPublic(info.errorString().toStdString())});
            loaded(engine_->generation, false);
        }
    });
}

// Left to the base class, the page, a child of this view, would be deleted only after engine_ and
// the profile holder inside it.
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
    // Recorded before the outcome is known, so asking again for a message whose page failed keeps
    // the fallback page.
    shown_ = Shown{content.html, allowsRemoteContent};
    if (engine_->inlineParts->parts != content.inlineParts) {
        engine_->inlineParts->parts = content.inlineParts;
        engine_->confined.profile()->clearHttpCache();
    }
    // Set before the page opens, so that its first requests already meet the new permission.
    engine_->confined.setRemoteAllowed(allowsRemoteContent);
    showsFallback_ = false;
    const auto generation = ++engine_->generation;
    engine_->confined.serve(pageURL(generation), bytes(PageText::page(content.html, allowsRemoteContent)));
    engine_->page->open(pageURL(generation));
}

void MessageWebView::loaded(std::uint64_t generation, bool ok) {
    if (generation != engine_->generation)
        return;
    // Only a message page gets a fallback. If page 5 fails, the fallback opens as page 6, without
    // remote content; whether 6 loads or fails, pageShown follows and nothing is retried.
    if (!ok && !showsFallback_) {
        showsFallback_ = true;
        engine_->confined.setRemoteAllowed(false);
        const auto next = ++engine_->generation;
        engine_->confined.serve(pageURL(next), bytes(PageText::fallback()));
        engine_->page->open(pageURL(next));
        return;
    }
    emit pageShown();
}

} // namespace tolmo
