#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace tolmo {

// A page that is only ever navigated to the address it is given to load: a link, a form, a meta refresh or
// a script goes nowhere. A clicked link, target=_blank or not, opens outside, in the desktop's handler, when
// it may; a second window is never shown.
class ConfinedPage final : public QWebEnginePage {
public:
    ConfinedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    // Loads `url`, the one address this page may show from now on.
    void open(const QUrl& url);
    const QUrl& current() const { return current_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // target=_blank: a page never shown takes the navigation, treats it as this page would a link, and goes.
    QWebEnginePage* createWindow(WebWindowType) override;

private:
    QUrl current_;
};

} // namespace tolmo
