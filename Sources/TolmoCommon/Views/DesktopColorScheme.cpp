#include "TolmoCommon/Views/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tolmo {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// The setting's values: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr uint preferDark = 1;

// Read answers a variant inside a variant (older portals have no ReadOne); take away every wrapping.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool isDark(const QVariant& value) {
    auto scheme = unwrapped(value);
    bool isNumber = false;
    return scheme.toUInt(&isNumber) == preferDark && isNumber;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    auto call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopColorScheme::answered);
}

void DesktopColorScheme::answered(QDBusPendingCallWatcher* watcher) {
    QDBusPendingReply<QDBusVariant> reply = *watcher;
    watcher->deleteLater();
    // An error (no portal, no such setting) leaves the preference as it is; a change heard before the
    // answer came is newer than it.
    if (reply.isValid() && !heardChange_)
        take(isDark(reply.value().variant()));
}

void DesktopColorScheme::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == appearanceGroup &&
        arguments[1].toString() == colorSchemeKey) {
        heardChange_ = true;
        take(isDark(arguments[2]));
    }
}

void DesktopColorScheme::take(bool prefersDark) {
    if (prefersDark == prefersDark_)
        return;
    prefersDark_ = prefersDark;
    emit changed();
}

} // namespace tolmo
