#include "TolmoMail/Views/ConfinedPage.h"

#include "TolmoCommon/Log.h"
#include "TolmoMail/MessagePage/OutsideLink.h"

#include <QDesktopServices>
#include <QProcess>

namespace tolmo {
namespace {

// The desktop's handler for the address. A platform without one of its own (offscreen, minimal) asks
// xdg-open itself, with the address as its one argument and no shell between.
void openOutside(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
}

// A clicked link opens outside when its address may, normalised; any other is refused.
void followClickedLink(const QUrl& url) {
    const QByteArray href = url.toEncoded();
    if (const auto link =
            OutsideLink::normalised(std::string_view(href.constData(), std::size_t(href.size()))))
        openOutside(QUrl::fromEncoded(QByteArray(link->data(), qsizetype(link->size())), QUrl::StrictMode));
    else
        Log("ConfinedPage").warning("a clicked link was not opened: its scheme may not open outside");
}

// The window a target=_blank link asks for: it loads nothing, hands a clicked link's address on and goes
// with its first navigation; a form sent to a new window goes nowhere.
class NewWindowCatcher final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
        if (type == NavigationTypeLinkClicked)
            followClickedLink(url);
        deleteLater();
        return false;
    }
};

} // namespace

void ConfinedPage::open(const QUrl& url) {
    current_ = url;
    load(url);
}

bool ConfinedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && url == current_ && type != NavigationTypeLinkClicked)
        return true;
    if (type == NavigationTypeLinkClicked)
        followClickedLink(url);
    return false;
}

QWebEnginePage* ConfinedPage::createWindow(WebWindowType) {
    return new NewWindowCatcher(profile(), this);
}

} // namespace tolmo
