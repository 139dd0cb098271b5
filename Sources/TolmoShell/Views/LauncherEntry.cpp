/*
 * Turns the badge text into a number and broadcasts it as a D-Bus signal. Nothing waits for an
 * answer, and without a bus connection show() does nothing.
 */
#include "TolmoShell/Views/LauncherEntry.h"

#include <QDBusMessage>

namespace tolmo {

LauncherEntry::LauncherEntry(QDBusConnection bus, const QString& desktopFile)
    : bus_(std::move(bus)), uri_(QStringLiteral("application://") + desktopFile) {}

QVariantMap LauncherEntry::properties(const std::optional<std::string>& badge) {
    qint64 count = 0;
    if (badge) {
        const QString text = QString::fromStdString(*badge);
        // "9+" loses its last character and becomes 9 + 1 = 10, while "7" stays 7. Text that is no
        // number gives 0, which hides the count.
        count = text.endsWith(u'+') ? text.chopped(1).toLongLong() + 1 : text.toLongLong();
    }
    return {{QStringLiteral("count"), count}, {QStringLiteral("count-visible"), count > 0}};
}

void LauncherEntry::show(const std::optional<std::string>& badge) {
    if (!bus_.isConnected())
        return;
    auto signal = QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                             QStringLiteral("Update"));
    signal << uri_ << properties(badge);
    bus_.send(signal);
}

} // namespace tolmo
