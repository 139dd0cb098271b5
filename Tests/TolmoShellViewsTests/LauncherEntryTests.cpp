// The launcher's count over a private session bus (a dbus-daemon of the test's own), heard as a dock
// that follows launcher entries hears it.

#include "TolmoShell/Views/LauncherEntry.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tolmo {

// A dock: every Update signal of any launcher entry.
class ListeningDock : public QObject {
    Q_OBJECT

public:
    // Empty strings for service and path match any sender and any object, so only the interface
    // and the signal's name choose what is heard.
    explicit ListeningDock(QDBusConnection bus) {
        EXPECT_TRUE(bus.connect(QString(), QString(), QString::fromLatin1(LauncherEntry::interface),
                                QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap))));
    }

    struct Heard {
        QString uri;
        QVariantMap properties;
    };
    std::vector<Heard> heard;

signals:
    void updated();

public slots:
    void update(const QString& uri, const QVariantMap& properties) {
        // Stored before the signal goes out, so whoever waits for updated finds the entry already
        // there.
        heard.push_back({uri, properties});
        emit updated();
    }
};

namespace {

using namespace std::chrono_literals;

// The count is a number and cannot hold the plus sign, so "9+" becomes 10. Without a badge the
// count is 0 and hidden.
TEST(LauncherEntry, TheBadgeTextBecomesTheEntrysCount) {
    const struct {
        std::optional<std::string> badge;
        qint64 count;
        bool visible;
    } cases[] = {{std::nullopt, 0, false}, {"1", 1, true}, {"9", 9, true}, {"9+", 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge.value_or("none"));
        const QVariantMap properties = LauncherEntry::properties(c.badge);
        EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), c.count);
        EXPECT_EQ(properties.value(QStringLiteral("count-visible")).toBool(), c.visible);
    }
}

TEST(LauncherEntry, ADockOnTheBusHearsEachBadgeForTheInstalledDesktopEntry) {
    testing::TemporaryDirectory folder;
    const auto socket = folder.path() / "bus";
    const QString address = QStringLiteral("unix:path=%1").arg(QString::fromStdString(socket.string()));
    // Declared after the folder, so the daemon is destroyed before the directory that holds its
    // socket and log.
    testing::ChildProcess daemon("/usr/bin/dbus-daemon",
                                 {"--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--nopidfile",
                                  "--address=" + address.toStdString()},
                                 folder.path() / "dbus.log");
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(socket); }, 5000ms));
    {
        // Two named connections to the same daemon act as two programs, so the signal really
        // crosses the bus. The inner block destroys the dock and the entry before the connections
        // are closed by name.
        auto appBus = QDBusConnection::connectToBus(address, QStringLiteral("launcher-app"));
        auto dockBus = QDBusConnection::connectToBus(address, QStringLiteral("launcher-dock"));
        ASSERT_TRUE(appBus.isConnected() && dockBus.isConnected());
        ListeningDock dock(dockBus);
        LauncherEntry entry(appBus, QStringLiteral("app.tolmo.client.desktop"));
        // Set up before the first badge is shown, so its signal cannot be missed.
        QSignalSpy updated(&dock, &ListeningDock::updated);

        entry.show(std::optional<std::string>("3"));
        ASSERT_TRUE(updated.wait(5000));
        entry.show(std::nullopt);
        // Waits for the total and not for one more signal, so it also passes when the second
        // update has already arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock.heard.size() == 2; }, 5000));
        EXPECT_EQ(dock.heard[0].uri, QStringLiteral("application://app.tolmo.client.desktop"));
        EXPECT_EQ(dock.heard[0].properties.value(QStringLiteral("count")).toLongLong(), 3);
        EXPECT_TRUE(dock.heard[0].properties.value(QStringLiteral("count-visible")).toBool());
        // Taking the badge away is itself an update, with the count marked as not visible. A dock
        // that heard nothing would keep showing 3.
        EXPECT_FALSE(dock.heard[1].properties.value(QStringLiteral("count-visible")).toBool()) << "removed";
    }
    // Closed by name because Qt would otherwise keep both connections for the rest of the process.
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher-app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher-dock"));
}

} // namespace
} // namespace tolmo

#include "LauncherEntryTests.moc"
