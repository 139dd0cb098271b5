/*
 * Checks setting keys, theme choices and the JSON settings file behind a store, including what is
 * left after damage, concurrent writers and killed processes. The fixture's store works over a
 * file object whose callback appends to `problems`, so a test can compare three views: what the
 * store returns, what the file holds and what was reported. Tests either write through the store
 * and inspect the raw JSON, or put raw text at `path` and read it through the store. The process
 * tests start the "settings-writer" role by name; it must stay registered under that name, with
 * arguments in the form it parses.
 */
#include "ChildProcess.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/ThemeChoice.h"
#include "TolmoTestSupport/FileContents.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace tolmo;
using tolmo::testing::ChildProcess;
using tolmo::testing::ChildRole;
using tolmo::testing::contents;
using tolmo::testing::writeFile;

namespace {

// Parsing throws on malformed text, so a test that meets a broken file here fails instead of
// comparing against an empty value.
nlohmann::json readJSON(const fs::path& path) {
    return nlohmann::json::parse(contents(path));
}

// The text is copied out of the exception because the callback gets it only by reference and it
// may be gone once the callback returns.
struct Reported {
    SettingsFile::Problem problem;
    std::string description;
};

class SettingsTest : public ::testing::Test {
protected:
    tolmo::testing::TemporaryDirectory folder;
    // Nothing in the fixture creates "config", so a test that begins with `store.set` also relies
    // on the write creating that folder.
    fs::path path = folder.path() / "config" / "defaults.json";
    std::vector<Reported> problems;
    // The callback appends to `problems` without a lock, so this object belongs to the test's own
    // thread. The threaded test opens a separate store in each writer for its work. `problems` is
    // declared earlier because members are built in declaration order and destroyed in reverse.
    std::shared_ptr<SettingsFile> file = std::make_shared<SettingsFile>(
        path, [this](SettingsFile::Problem problem, const std::exception& error) {
            problems.push_back({problem, error.what()});
        });
    SettingsStore store{file};
};

// T is deduced from both the setting and the expected default, so the two types must match
// exactly. That is why callers write std::int64_t{12}: a plain 12 would deduce int and not
// compile. The check thereby pins a key's type as well as its name and default.
template <class T> void expectKey(const Setting<T>& setting, const std::string& name, const T& defaultValue) {
    EXPECT_EQ(setting.name, name);
    EXPECT_EQ(setting.defaultValue, defaultValue) << name;
}

} // namespace

// The names are the keys in the stored JSON. After a rename, values stored under the old name
// would no longer be found and the setting would read as its default.
TEST(SettingsKeyTest, EveryKeyHasItsNameAndDefault) {
    using namespace SettingsKey;
    expectKey(mailConfirmDelete, "mail.delete.confirm", true);
    expectKey(mailCacheMonths, "mail.cache.months", std::int64_t{12});
    expectKey(mailSyncInterval, "mail.sync.interval", std::int64_t{10});
    expectKey(settingsSection, "ui.settings.section", std::string("general"));
    expectKey(sidebarOpen, "ui.sidebar.open", true);
    expectKey(sidebarOverlay, "ui.sidebar.overlay", false);
    expectKey(mailListAccount, "mail.list.account", std::optional<std::int64_t>());
    expectKey(sidebarOpenAccounts, "ui.sidebar.accounts.open", std::string());
    expectKey(sidebarOpenFolders, "ui.sidebar.folders.open", std::string());
    expectKey(themeVariant, "ui.theme.variant", std::optional<std::string>());
    EXPECT_EQ(mailCacheEverything, 0);
    EXPECT_EQ(mailSyncManual, 0);
    // The families append the identifier as it stands.
    expectKey(asideOpen("mail.reading"), "ui.aside.open.mail.reading", true);
    expectKey(asideOpen("a b/../c"), "ui.aside.open.a b/../c", true);
    expectKey(shortcut("mail.get"), "shortcut.mail.get", std::optional<std::string>());
}

// A choice has two spellings: the id is lower case ("dark") and the stored name is capitalised
// ("Dark"). `automatic` has an id but no stored name, so a missing stored name must convert back
// to it.
TEST(ThemeChoiceTest, NamesAndConversions) {
    using namespace ThemeChoices;
    struct Row {
        ThemeChoice choice;
        std::string id, title;
        std::optional<std::string_view> storedName;
        std::optional<Appearance> appearance;
    };
    std::vector<Row> rows{{ThemeChoice::light, "light", "Light", "Light", Appearance::light},
                          {ThemeChoice::dark, "dark", "Dark", "Dark", Appearance::dark},
                          {ThemeChoice::automatic, "automatic", "Automatic", std::nullopt, std::nullopt}};
    // This has to stop the test on a mismatch, because the loop indexes `allCases` by the row
    // count and would read past the end of a shorter one.
    ASSERT_EQ(allCases.size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(allCases[index], row.choice);
        EXPECT_EQ(id(row.choice), row.id);
        EXPECT_EQ(title(row.choice), row.title);
        EXPECT_EQ(storedName(row.choice), row.storedName);
        EXPECT_EQ(appearance(row.choice), row.appearance);
        EXPECT_EQ(fromID(row.id), row.choice);
    }
    EXPECT_EQ(fromStoredName("Light"), ThemeChoice::light);
    EXPECT_EQ(fromStoredName("Dark"), ThemeChoice::dark);
    // Both lookups are case-sensitive but treat unknown text differently: "light" as a stored name
    // falls back to `automatic`, while "Light" as an id gives nothing.
    EXPECT_EQ(fromStoredName("light"), ThemeChoice::automatic);
    EXPECT_EQ(fromStoredName(std::nullopt), ThemeChoice::automatic);
    EXPECT_EQ(fromID("Light"), std::nullopt);
    EXPECT_EQ(opposite(Appearance::dark), ThemeChoice::light);
    EXPECT_EQ(opposite(Appearance::light), ThemeChoice::dark);
    // With no known appearance the result is the same as for light, so a toggle still has a
    // definite choice to move to.
    EXPECT_EQ(opposite(std::nullopt), ThemeChoice::dark);
}

TEST_F(SettingsTest, DefaultUntilStoredAndAgainAfterReset) {
    EXPECT_EQ(store.value(SettingsKey::mailCacheMonths), 12);
    EXPECT_FALSE(store.hasStoredValue(SettingsKey::mailCacheMonths));
    EXPECT_FALSE(fs::exists(path)) << "reading creates no file";

    store.set(12, SettingsKey::mailCacheMonths);
    EXPECT_EQ(store.value(SettingsKey::mailCacheMonths), 12);
    EXPECT_TRUE(store.hasStoredValue(SettingsKey::mailCacheMonths))
        << "a value equal to the default is stored";

    store.reset(SettingsKey::mailCacheMonths);
    EXPECT_FALSE(store.hasStoredValue(SettingsKey::mailCacheMonths));
    // A reset removes the key but not the file, which remains as an empty object.
    EXPECT_EQ(readJSON(path), nlohmann::json::object());
    EXPECT_TRUE(problems.empty());
}

// The values sit at the edges of what JSON carries. INT64_MAX, 9223372036854775807, would come
// back as 9223372036854775808 if it passed through a double. The string needs escapes for the
// quote, backslash and line feed, and ends in a two-byte UTF-8 character.
TEST_F(SettingsTest, ValuesReadBackUnchanged) {
    store.set(false, SettingsKey::mailConfirmDelete);
    store.set(INT64_MIN, SettingsKey::mailSyncInterval);
    store.set(INT64_MAX, SettingsKey::mailCacheMonths);
    store.set("quote \" backslash \\ line\nfeed \xc3\xa9", SettingsKey::settingsSection);
    store.set(std::int64_t{42}, SettingsKey::mailListAccount);
    store.set("Dark", SettingsKey::themeVariant);
    store.set("Ctrl+Shift+K", SettingsKey::shortcut("mail.get"));

    SettingsStore again = SettingsStore::open(path); // another store over the same file sees every write
    EXPECT_FALSE(again.value(SettingsKey::mailConfirmDelete));
    EXPECT_EQ(again.value(SettingsKey::mailSyncInterval), INT64_MIN);
    EXPECT_EQ(again.value(SettingsKey::mailCacheMonths), INT64_MAX);
    EXPECT_EQ(again.value(SettingsKey::settingsSection), "quote \" backslash \\ line\nfeed \xc3\xa9");
    EXPECT_EQ(again.value(SettingsKey::mailListAccount), 42);
    EXPECT_EQ(again.value(SettingsKey::themeVariant), "Dark");
    EXPECT_EQ(again.value(SettingsKey::shortcut("mail.get")), "Ctrl+Shift+K");
    EXPECT_EQ(again.value(SettingsKey::shortcut("mail.replyAll")), std::nullopt);
}

TEST_F(SettingsTest, SettingNothingRemovesTheKey) {
    // A value is stored first so that setting nothing has a key to remove.
    store.set(std::int64_t{7}, SettingsKey::mailListAccount);
    store.set(std::nullopt, SettingsKey::mailListAccount);
    EXPECT_EQ(store.value(SettingsKey::mailListAccount), std::nullopt);
    EXPECT_FALSE(store.hasStoredValue(SettingsKey::mailListAccount));
    EXPECT_FALSE(readJSON(path).contains("mail.list.account")) << "absence is never written as a value";
}

TEST_F(SettingsTest, WrongTypedValuesReadAsTheDefaultAndStayStored) {
    // No value is converted to the type asked for: the text "5" is not parsed, 1 is not taken as
    // true and 1.5 is not cut to 1, so the cache setting reads 12. The last number is 2^64 - 1,
    // beyond a signed 64-bit integer, and must not upset the reading of a bool either.
    const std::string stored = R"({
        "mail.sync.interval": "5",
        "mail.delete.confirm": 1,
        "mail.cache.months": 1.5,
        "ui.sidebar.open": "true",
        "ui.settings.section": 3,
        "mail.list.account": "7",
        "ui.theme.variant": true,
        "shortcut.mail.get": null,
        "ui.sidebar.accounts.open": ["a"],
        "ui.sidebar.folders.open": {"a": 1},
        "ui.sidebar.overlay": 18446744073709551615
    })";
    writeFile(path, stored);

    EXPECT_EQ(store.value(SettingsKey::mailSyncInterval), 10);
    EXPECT_TRUE(store.value(SettingsKey::mailConfirmDelete));
    EXPECT_EQ(store.value(SettingsKey::mailCacheMonths), 12);
    EXPECT_TRUE(store.value(SettingsKey::sidebarOpen));
    EXPECT_EQ(store.value(SettingsKey::settingsSection), "general");
    EXPECT_EQ(store.value(SettingsKey::mailListAccount), std::nullopt);
    EXPECT_EQ(store.value(SettingsKey::themeVariant), std::nullopt);
    EXPECT_EQ(store.value(SettingsKey::shortcut("mail.get")), std::nullopt);
    EXPECT_EQ(store.value(SettingsKey::sidebarOpenAccounts), "");
    EXPECT_EQ(store.value(SettingsKey::sidebarOpenFolders), "");
    EXPECT_FALSE(store.value(SettingsKey::sidebarOverlay));
    // Whether a key is stored depends on its name alone. Asking with a bool setting still finds a
    // string, a null and an object, so an explicit null counts as stored although it reads as the
    // default.
    for (const char* name : {"mail.sync.interval", "shortcut.mail.get", "ui.sidebar.folders.open"})
        EXPECT_TRUE(store.hasStoredValue(Setting<bool>(name, false))) << name;
    EXPECT_EQ(contents(path), stored) << "reads never change what is stored";
    EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsTest, WritingKeepsKeysItDoesNotKnow) {
    // The file is written after the store was constructed, so the store has to take up its present
    // content when it sets a key. Here only 3 becomes 6 and the unknown keys, nested null
    // included, come through.
    writeFile(path, R"({"future.list": [1, {"b": null}], "future.number": 2.25, "mail.cache.months": 3})");
    store.set(6, SettingsKey::mailCacheMonths);
    auto json = readJSON(path);
    EXPECT_EQ(json["future.list"], nlohmann::json::parse(R"([1, {"b": null}])"));
    EXPECT_EQ(json["future.number"], 2.25);
    EXPECT_EQ(json["mail.cache.months"], 6);
}

TEST_F(SettingsTest, FileAndFolderArePrivateAndNoTemporaryIsLeft) {
    store.set(true, SettingsKey::sidebarOverlay);
    // The permissions are compared as a whole, so a single group or other bit fails the test: the
    // file must be 0600 and its folder 0700.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
    // Listing the whole folder catches a leftover whatever its name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
}

TEST_F(SettingsTest, CorruptFileReadsAsDefaultsAndIsKeptAsideBeforeAWrite) {
    // Four kinds of damage: an object cut short, valid JSON that is not an object, an empty file,
    // and a string holding a byte that is not valid UTF-8.
    for (std::string corrupt : {std::string("{\"mail.cache.months\": 3,"), std::string("[1, 2]"),
                                std::string(), std::string("{\"a\": \"\xff\"}")}) {
        SCOPED_TRACE(corrupt);
        // The previous round left its copy here; removing it proves that the copy checked below
        // comes from this round. On the first round there is nothing to remove, which `fs::remove`
        // reports without throwing.
        fs::remove(path.parent_path() / "defaults.json.corrupt");
        writeFile(path, corrupt);
        problems.clear();

        EXPECT_EQ(store.value(SettingsKey::mailCacheMonths), 12);
        EXPECT_FALSE(store.hasStoredValue(SettingsKey::mailCacheMonths));
        // Two reads have happened by now but one report is expected. The same store must report
        // again in the next round, so "once" applies to a given broken file and not to the store's
        // lifetime.
        ASSERT_EQ(problems.size(), 1u) << "a broken file is told once, not on every read";
        EXPECT_EQ(problems[0].problem, SettingsFile::Problem::notRead);
        EXPECT_EQ(contents(path), corrupt);

        store.set(true, SettingsKey::sidebarOverlay);
        EXPECT_EQ(contents(path.parent_path() / "defaults.json.corrupt"), corrupt) << "what it held is kept";
        EXPECT_EQ(readJSON(path), nlohmann::json::parse(R"({"ui.sidebar.overlay": true})"));
        // The write adds only the `setAside` report; it does not repeat `notRead`.
        ASSERT_EQ(problems.size(), 2u);
        EXPECT_EQ(problems[1].problem, SettingsFile::Problem::setAside);
    }
}

// The read falls back to the default, and set and reset each report `notWritten` without throwing.
// A reset counts as a write here, which gives three reports in all.
TEST_F(SettingsTest, UnreadableFileReadsAsDefaultsAndIsNeverReplaced) {
    // A folder where the file should be can't be read, by anyone.
    fs::create_directories(path / "inside");
    EXPECT_EQ(store.value(SettingsKey::sidebarOpen), true);
    store.set(false, SettingsKey::sidebarOpen);
    store.reset(SettingsKey::sidebarOpen);
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].problem, SettingsFile::Problem::notRead);
    EXPECT_EQ(problems[1].problem, SettingsFile::Problem::notWritten);
    EXPECT_EQ(problems[2].problem, SettingsFile::Problem::notWritten);
}

// Each set changes one key in a file that all writers share. If two writers started from the same
// content, the later write would drop the other's key, so 4 writers with 25 distinct keys each
// must leave exactly 100.
TEST_F(SettingsTest, WritersOnSeveralThreadsLoseNoChange) {
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([this, writer] {
            SettingsStore own = SettingsStore::open(path); // each with its own file object, as processes have
            for (int key = 0; key < 25; ++key)
                own.set(key,
                        Setting<std::int64_t>("t" + std::to_string(writer) + "." + std::to_string(key), -1));
        });
    }
    // The file is complete only after every join, and destroying a thread that is still joinable
    // would end the test program.
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(readJSON(path).size(), 100u);
}

namespace {

// Sets "<prefix>.<n>" for n = 0, 1, ... up to the count given after the prefix ("w1:50"), or forever.
ChildRole settingsWriter{"settings-writer", [](const std::string& argument) {
                             // The argument is prefix:count:path, split at the first two colons
                             // only, so the path may contain colons itself. "a:60:/x/y.json" gives
                             // prefix "a", count 60 and path "/x/y.json".
                             auto colon = argument.find(':');
                             std::string prefix = argument.substr(0, colon);
                             std::string rest = argument.substr(colon + 1);
                             auto parts = rest.find(':');
                             fs::path path = rest.substr(parts + 1);
                             long count = std::stol(rest.substr(0, parts));
                             SettingsStore store = SettingsStore::open(path);
                             // A negative count loops until the process is killed. Names repeat
                             // after 500, so n = 500 overwrites "<prefix>.0" and the file stops
                             // gaining keys while the writes go on. The 200 filler characters make
                             // the file large, about 100 kB for one full prefix.
                             for (long n = 0; count < 0 || n < count; ++n)
                                 store.set(std::string(200, 'x') + std::to_string(n),
                                           Setting<std::string>(prefix + "." + std::to_string(n % 500), ""));
                             return 0;
                         }};

} // namespace

// Both children are started before either is waited for, so their writes can overlap. A lock held
// inside one process would not be enough to reach 60 + 60 = 120 keys.
TEST_F(SettingsTest, WritersInTwoProcessesLoseNoChange) {
    auto first = ChildProcess::runRole("settings-writer", "a:60:" + path.string());
    auto second = ChildProcess::runRole("settings-writer", "b:60:" + path.string());
    ASSERT_EQ(first.wait(), 0);
    ASSERT_EQ(second.wait(), 0);
    EXPECT_EQ(readJSON(path).size(), 120u);
}

TEST_F(SettingsTest, AWriterKilledMidWayNeverLeavesATornFile) {
    store.set("kept", SettingsKey::settingsSection);
    for (int round = 0; round < 12; ++round) {
        std::string prefix = "k" + std::to_string(round);
        auto writer = ChildProcess::runRole("settings-writer", prefix + ":-1:" + path.string());
        // Each round has its own prefix, so this waits for the new writer's first write; a key
        // left by an earlier round can't satisfy it.
        ASSERT_TRUE(tolmo::testing::eventually(
            [&] { return store.hasStoredValue(Setting<bool>(prefix + ".0", false)); }));
        // Kill it at a different moment of its work each round.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 770 * round));
        // The delay grows from 300 microseconds in round 0 to 300 + 770 * 11 = 8770 in round 11.
        // SIGKILL can't be handled, so the writer gets no chance to tidy up.
        writer.signal(SIGKILL);
        ASSERT_EQ(writer.wait(), 128 + SIGKILL);
        problems.clear();
        EXPECT_EQ(store.value(SettingsKey::settingsSection), "kept");
        // `problems[0]` is evaluated only when the expectation fails, that is when the list is not
        // empty.
        EXPECT_TRUE(problems.empty()) << "round " << round << ": " << problems[0].description;
    }
    // The next write clears what killed writers left behind.
    store.set(true, SettingsKey::sidebarOverlay);
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename(), "defaults.json");
}
