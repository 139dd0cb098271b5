// The desktop's light or dark preference over a private session bus (a dbus-daemon of the test's own),
// from a scripted portal that answers as xdg-desktop-portal's Settings interface does.

#include "TolmoCommon/Views/DesktopColorScheme.h"
#include "TolmoCommon/Views/TokenText.h"
#include "TolmoCommon/Views/ViewTokens.h"
#include "TolmoCommon/Views/WindowAppearance.h"
#include "TolmoTestSupport/ChildProcess.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace tolmo {
namespace {

using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

} // namespace

// The portal's Settings interface with one scripted value: Read answers it inside a second variant, as
// the portal does; a group or key it does not hold is the portal's error.
class ScriptedPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    ScriptedPortal(QDBusConnection bus, uint scheme) : bus_(std::move(bus)), scheme_(scheme) {}

    // Sends the change signal for whatever setting it is given, but updates the stored value just
    // for the colour scheme. A foreign group or key therefore leaves later Read answers as they
    // were.
    void announce(const QString& group, const QString& key, uint scheme) {
        if (group == appearance && key == colorScheme)
            scheme_ = scheme;
        auto signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        // The signal carries its value in a single variant, unlike the doubled one that Read
        // returns.
        signal << group << key << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(signal);
    }

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != appearance || key != colorScheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("no such setting"));
            // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so this empty
            // variant never reaches the caller.
            return {};
        }
        // The inner variant holds the number and the outer one is the declared return type. A
        // reader has to unwrap twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
    }

private:
    QDBusConnection bus_;
    uint scheme_;
};

namespace {

// Gives each test its own bus daemon in a temporary folder and two connections to it, one for the
// code under test and one for the portal. Their calls and signals travel through the daemon as
// they would between two programs. No portal runs until a test calls startPortal, so its absence
// can be tested too.
class DesktopColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto socket = folder_.path() / "bus";
        address_ = QStringLiteral("unix:path=%1").arg(QString::fromStdString(socket.string()));
        daemon_ = std::make_unique<testing::ChildProcess>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                     "--nopidfile", "--address=" + address_.toStdString()},
            folder_.path() / "dbus.log");
        // The daemon starts in its own time, and a connection made before its socket exists would
        // fail.
        ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(socket); }, 5000ms));
        // Qt keeps bus connections by name and returns the existing one when a name is used again.
        // A fresh number per fixture, such as tolmo-test-1, keeps a test from getting a connection
        // to an earlier test's daemon.
        static std::atomic<int> serial = 0;
        name_ = QStringLiteral("tolmo-test-%1").arg(++serial);
    }

    // Drops both names from Qt's table of connections, which would otherwise hold them after the
    // daemon is gone.
    void TearDown() override {
        QDBusConnection::disconnectFromBus(name_ + "-app");
        QDBusConnection::disconnectFromBus(name_ + "-portal");
    }

    QDBusConnection appBus() { return QDBusConnection::connectToBus(address_, name_ + "-app"); }

    // A portal on the bus, answering `scheme`.
    ScriptedPortal& startPortal(uint scheme) {
        auto bus = QDBusConnection::connectToBus(address_, name_ + "-portal");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a reference.
        EXPECT_TRUE(bus.isConnected());
        portal_ = std::make_unique<ScriptedPortal>(bus, scheme);
        // The object is registered before the service name is claimed, so whoever sees the name
        // finds Read already there.
        EXPECT_TRUE(bus.registerObject(portalPath, portal_.get(), QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(portalService));
        return *portal_;
    }

    // Declared first and so destroyed last: the daemon's socket and log lie in this folder.
    testing::TemporaryDirectory folder_;
    QString address_;
    QString name_;
    std::unique_ptr<testing::ChildProcess> daemon_;
    std::unique_ptr<ScriptedPortal> portal_;
};

// The answer comes through the event loop, which also runs the scripted portal in this same
// thread. wait() is what lets both sides proceed; until then the preference is light.
TEST_F(DesktopColorSchemeTest, ThePortalsDarkPreferenceIsReadAtStart) {
    startPortal(1);
    DesktopColorScheme desktop(appBus());
    QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
    EXPECT_FALSE(desktop.prefersDark()) << "light until the portal answers";
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_TRUE(desktop.prefersDark());
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalTheDesktopIsLight) {
    // Nobody owns the portal's name on this bus, so the preference stays light and no change is
    // signalled.
    DesktopColorScheme desktop(appBus());
    QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
    EXPECT_FALSE(changed.wait(300));
    EXPECT_FALSE(desktop.prefersDark());
    // A QDBusConnection made from an unknown name is a disconnected one; constructing on it must
    // still work and give light.
    DesktopColorScheme disconnected(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(disconnected.prefersDark());
}

TEST_F(DesktopColorSchemeTest, TheChangeSignalIsFollowedAndOtherSettingsAreNot) {
    auto& portal = startPortal(2);
    DesktopColorScheme desktop(appBus());
    QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
    EXPECT_FALSE(changed.wait(300)) << "prefer light is what it already was";

    portal.announce(appearance, colorScheme, 1);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(desktop.prefersDark());

    // First the right group with another key, then the right key in another group. Both carry 0,
    // which would turn the preference light if either name went unchecked.
    portal.announce(appearance, QStringLiteral("accent-color"), 0);
    portal.announce(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 0);
    EXPECT_FALSE(changed.wait(300));
    EXPECT_TRUE(desktop.prefersDark());

    portal.announce(appearance, colorScheme, 0); // no preference: light
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(desktop.prefersDark());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for any other.
        paints += event->type() == QEvent::Paint;
        // False lets the event through, so the widget still paints itself.
        return false;
    }
};

TEST_F(DesktopColorSchemeTest, AutomaticFollowsTheDesktopAndTheChangeRepaintsInTheOtherAppearance) {
    auto& portal = startPortal(2);
    DesktopColorScheme desktop(appBus());
    // Takes a pointer to the desktop, which is declared earlier and so outlives it.
    WindowAppearance windows(ThemeChoice::automatic, &desktop);
    QSignalSpy switched(&windows, &WindowAppearance::appearanceChanged);
    TokenText label(QStringLiteral("Inbox"), DesignTokens::TypeRole::row, DesignTokens::Palette::textPrimary);
    PaintCounter counter;
    label.installEventFilter(&counter);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_EQ(ViewTokens::appearance(label), Appearance::light);

    // Counted once the window is exposed, so that a paint beyond this number comes after the
    // switch to dark.
    int paintsBefore = counter.paints;
    portal.announce(appearance, colorScheme, 1);
    ASSERT_TRUE(switched.wait(5000));
    EXPECT_EQ(windows.appearance(), Appearance::dark);
    // Painting follows the signal in a later turn of the event loop, so it is waited for rather
    // than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > paintsBefore; }, 5000)) << "repainted";
    EXPECT_EQ(ViewTokens::appearance(label), Appearance::dark);

    // A theme the user chose holds whatever the desktop says.
    windows.setChoice(ThemeChoice::light);
    EXPECT_EQ(windows.appearance(), Appearance::light);
    portal.announce(appearance, colorScheme, 1);
    // No change is expected and so there is no signal to wait for; the fixed pause gives the
    // announcement time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(windows.appearance(), Appearance::light);
    EXPECT_EQ(ViewTokens::appearance(label), Appearance::light);
}

} // namespace
} // namespace tolmo

#include "DesktopColorSchemeTests.moc"
