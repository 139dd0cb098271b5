#pragma once

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <string_view>

class QObject;
class QWebEngineProfile;

namespace tolmo {

// The web profile of a page of ours that holds outside content (a message on show, a quote in the editor):
// off the record and keeping nothing, no plugins, PDF viewer, local files, windows of its own or navigation
// by a drop; the page served from our own scheme, never from the network; every request passed through the
// load rule, whichever thread the engine asks on.
class ConfinedProfile {
public:
    // Inline parts of a message ("cid:").
    static constexpr char inlineScheme[] = "cid";

    // Before the application object is made: the engine drops requests of schemes it learns later.
    static void registerSchemes();
    // An address of our page scheme.
    static QUrl pageURL(std::string_view path);

    // `scripts`: whether the page's own script may run; its content security policy still decides which.
    ConfinedProfile(QObject* parent, bool scripts);

    // Owned by the parent given.
    QWebEngineProfile* profile() const { return profile_; }
    void setRemoteAllowed(bool allowed);
    // The one page of our scheme served from now on; any other address of it fails.
    void serve(const QUrl& url, QByteArray page);

private:
    class Filter;
    class Pages;
    QWebEngineProfile* profile_;
    Filter* filter_;
    Pages* pages_;
};

} // namespace tolmo
