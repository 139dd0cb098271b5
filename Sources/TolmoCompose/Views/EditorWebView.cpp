/*
 * Shows the compose editor as a web page served on its own confined profile, and runs scripts in
 * it. The constructor serves the page text, listens for the load and then opens it. run() sends a
 * script and keeps its callback in waiting_ until an answer comes or the destructor answers
 * instead.
 */
#include "TolmoCompose/Views/EditorWebView.h"

#include "TolmoCommon/Views/KeyEvents.h"
#include "TolmoCompose/Editor/EditorPage.h"
#include "TolmoMail/Views/ConfinedPage.h"
#include "TolmoMail/Views/ConfinedProfile.h"
#include "TolmoStore/RandomUUID.h"

#include <QEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <algorithm>

namespace tolmo {
namespace {

std::string nonce() {
    auto token = randomUUID();
    std::erase(token, '-');
    return token;
}

} // namespace

EditorWebView::EditorWebView(const std::string& startHTML, QWidget* parent)
    : QWebEngineView(parent), confined_(std::make_unique<ConfinedProfile>(this, true)), shownDark_(dark()) {
    KeyEvents::markTakesText(*this);
    page_ = new ConfinedPage(confined_->profile(), this);
    page_->setBackgroundColor(palette().color(QPalette::Base));
    setPage(page_);
    const auto url = ConfinedProfile::pageURL("editor");
    const auto text = EditorPage::page(startHTML, nonce(), shownDark_);
    confined_->serve(url, QByteArray(text.data(), qsizetype(text.size())));
    // Connected before open(), so the load cannot finish unheard. Other addresses and other
    // statuses are passed over, and loaded_ is set before the signal so listeners already see
    // isLoaded() true.
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.url() != page_->current() || info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
            return;
        loaded_ = true;
        emit loaded();
    });
    page_->open(url);
}

EditorWebView::~EditorWebView() {
    // Each callback is emptied before it is called, so an answer arriving while the page is
    // deleted finds nothing to call a second time.
    for (auto& done : waiting_)
        if (*done)
            std::exchange(*done, {})(QVariant());
    // The page goes before its profile.
    delete page_;
}

void EditorWebView::run(const std::string& script, std::function<void(const QVariant&)> done) {
    auto waiting = std::make_shared<std::function<void(const QVariant&)>>(std::move(done));
    // Answered entries, and those given no callback, are dropped here, so the list does not grow
    // with every script.
    std::erase_if(waiting_, [](const auto& entry) { return !*entry; });
    waiting_.push_back(waiting);
    page_->runJavaScript(QString::fromStdString(script), QWebEngineScript::ApplicationWorld,
                         [waiting](const QVariant& value) {
                             if (*waiting)
                                 std::exchange(*waiting, {})(value);
                         });
}

bool EditorWebView::dark() const {
    // Lightness runs from 0 to 255: a #202020 window gives 32 and is dark, #f0f0f0 gives 240 and
    // is light.
    return palette().color(QPalette::Window).lightness() < 128;
}

void EditorWebView::changeEvent(QEvent* event) {
    QWebEngineView::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || dark() == shownDark_)
        return;
    shownDark_ = dark();
    page_->setBackgroundColor(palette().color(QPalette::Base));
    run(EditorPage::appearanceScript(shownDark_));
}

} // namespace tolmo
