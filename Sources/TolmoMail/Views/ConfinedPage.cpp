#include "TolmoMail/Views/ConfinedPage.h"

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

} // namespace

void ConfinedPage::open(const QUrl& url) {
    current_ = url;
    load(url);
}

bool ConfinedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && url == current_ && type != NavigationTypeLinkClicked)
        return true;
    if (type == NavigationTypeLinkClicked) {
        const QByteArray href = url.toEncoded();
        if (const auto link =
                OutsideLink::normalised(std::string_view(href.constData(), std::size_t(href.size()))))
            openOutside(
                QUrl::fromEncoded(QByteArray(link->data(), qsizetype(link->size())), QUrl::StrictMode));
        else
            qWarning("A link was not opened: its scheme may not open outside.");
    }
    return false;
}

} // namespace tolmo
