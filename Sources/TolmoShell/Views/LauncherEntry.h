#pragma once

// The unread badge on the desktop's launcher: the count of the launcher entry, as the docks and panels
// that follow com.canonical.Unity.LauncherEntry show it beside the installed desktop entry.

#include "TolmoShell/UnreadBadge.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

namespace tolmo {

class LauncherEntry final : public LauncherBadge {
public:
    static constexpr const char* interface = "com.canonical.Unity.LauncherEntry";
    static constexpr const char* path = "/app/tolmo/client";

    // Signals on `bus` for the desktop entry `desktopFile` ("app.tolmo.client.desktop").
    LauncherEntry(QDBusConnection bus, const QString& desktopFile);

    void show(const std::optional<std::string>& badge) override;

    // "application://app.tolmo.client.desktop".
    const QString& applicationURI() const { return uri_; }
    // What the signal carries for a badge: the count and whether it shows. A launcher shows digits only,
    // so "9+" counts as 10.
    static QVariantMap properties(const std::optional<std::string>& badge);

private:
    QDBusConnection bus_;
    QString uri_;
};

} // namespace tolmo
