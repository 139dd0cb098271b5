/*
 * Checks TokenStore over the SecretServiceStore keyring, once with a real service and once with
 * none to reach. Each test first runs as an outer process that starts this same binary again
 * through the shell, with a changed environment and a filter naming only that test. An environment
 * variable tells the inner run to do the real checks, and the outer one judges it by its exit
 * status.
 */
#include "TolmoGoogle/TokenStore.h"
#include "TolmoPlatform/SecretServiceStore.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tolmo {
namespace {

// Asks the shell to look the tool up and discards what it prints; exit status 0 means it was
// found.
bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The real Secret Service, in a D-Bus session of its own with an unlocked gnome-keyring-daemon: the test
// runs itself again inside it.
TEST(SecretServiceStore, SavesReadsUpdatesAndRemovesInARealKeyring) {
    // Unset in the outer run. The command below sets it, which keeps the inner run from starting
    // itself yet again.
    if (!std::getenv("TOLMO_KEYRING_SESSION")) {
        if (!onPath("dbus-run-session") || !onPath("gnome-keyring-daemon"))
            GTEST_SKIP()
                << "dbus-run-session and gnome-keyring-daemon (packages dbus and gnome-keyring) are not "
                   "installed; the real keyring is not tested";
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::string command = std::string(TOLMO_SOURCE_DIR) +
                              "/scripts/with-keyring env TOLMO_KEYRING_SESSION=1 '" + self +
                              "' --gtest_filter=SecretServiceStore.SavesReadsUpdatesAndRemovesInARealKeyring";
        int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code, so a normal exit has to be
        // established before the code is taken out of it.
        ASSERT_TRUE(WIFEXITED(status));
        // Has to come before the check for 0, which would report a session that never started as a
        // failure.
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "the keyring session could not be started";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the test inside the keyring session failed";
        return;
    }

    // Two stores with different service names share one keyring, so the same account name can show
    // whether their entries stay apart.
    TokenStore store("app.tolmo.client.test", std::make_shared<SecretServiceStore>());
    TokenStore other("app.tolmo.other.test", std::make_shared<SecretServiceStore>());
    EXPECT_EQ(store.token("ada@example.com"), std::nullopt);
    store.save("1//first", "ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), "1//first");
    store.save("1//second \xC3\xA9", "ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), "1//second \xC3\xA9");
    // Account names are matched exactly: a capital A is another account.
    EXPECT_EQ(store.token("Ada@example.com"), std::nullopt);
    EXPECT_EQ(other.token("ada@example.com"), std::nullopt);
    // Removing the account under the other service must leave this one's token in place.
    other.remove("ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), "1//second \xC3\xA9");
    store.remove("ada@example.com");
    EXPECT_EQ(store.token("ada@example.com"), std::nullopt);
    // Removing an entry that is already gone must not throw.
    store.remove("ada@example.com");
}

} // namespace
} // namespace tolmo

namespace tolmo {
namespace {

// With no Secret Service to reach, every call fails with the keyring's error and nothing is written
// anywhere else. Runs itself again with a session bus address that leads nowhere.
TEST(SecretServiceStore, WithoutASecretServiceEveryCallFails) {
    if (!std::getenv("TOLMO_KEYRING_ABSENT")) {
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::string command =
            "env -u DISPLAY TOLMO_KEYRING_ABSENT=1 "
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tolmo-test-bus '" +
            self + "' --gtest_filter=SecretServiceStore.WithoutASecretServiceEveryCallFails >/dev/null";
        // The inner run's standard output is discarded, so its exit status carries the result.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the test without a Secret Service failed";
        return;
    }
    TokenStore store("app.tolmo.client.test", std::make_shared<SecretServiceStore>());
    for (auto call : {std::function<void()>([&] { store.save("1//r", "ada@example.com"); }),
                      std::function<void()>([&] { store.token("ada@example.com"); }),
                      std::function<void()>([&] { store.remove("ada@example.com"); })}) {
        try {
            call();
            // Reached only if the call returned normally. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const KeychainError& error) {
            EXPECT_EQ(error.status(), SecretStore::notAvailable);
        }
    }
}

} // namespace
} // namespace tolmo
