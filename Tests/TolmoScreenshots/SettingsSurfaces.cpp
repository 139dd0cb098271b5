// The settings surface: each section in the pane beside its sidebar, over a scratch settings file and the
// shipped shortcuts (one of them refused a taken key); and the add-account sheet at each step, over the
// fake of Google's endpoints.

#include "Surfaces.h"
#include "TolmoAccounts/Views/AccountsSection.h"
#include "TolmoAccounts/Views/AddAccountView.h"
#include "TolmoAccountsTests/AddAccountHarness.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/SettingsKey.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoFakeHTTPServer/FakeHTTPServer.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoSettings/Views/SettingsSidebar.h"
#include "TolmoSettings/Views/SettingsView.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShellTests/WindowFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <boost/asio/io_context.hpp>

namespace tolmo::screenshots {
namespace {

// Only the address is set on each record; the other fields keep their defaults. SettingsPicture
// passes this function itself to AccountsSection, which gets its accounts by calling it.
std::vector<AccountRecord> sampleAccounts() {
    std::vector<AccountRecord> accounts;
    for (const char* address : {"ada.lovelace@gmail.com", "ada@analytical-engines.example.com"}) {
        AccountRecord account;
        account.address = address;
        accounts.push_back(account);
    }
    return accounts;
}

// The settings surface as the main window shows it: the sidebar, a rule, the pane.
class SettingsPicture : public QWidget {
public:
    // Settings, section and arrange all come before the sidebar and pane are built, so the widgets
    // are created over state that is already final. An arrange function can therefore change the
    // models but has no widgets to reach yet.
    SettingsPicture(SettingsSection section, std::function<void(SettingsPicture&)> arrange = {}) {
        window_.scratch.settings.set(std::int64_t(7), SettingsKey::mailSyncInterval);
        window_.scratch.settings.set(std::int64_t(24), SettingsKey::mailCacheMonths);
        model_.show(section);
        // The default is an empty std::function, which would throw if called, so the plain
        // sections skip this step.
        if (arrange)
            arrange(*this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* sidebar = new SettingsSidebar(model_, AppVersion{"0.9", "214"});
        sidebar->setFixedWidth(220);
        row->addWidget(sidebar);
        // The theme and the overlay choice are each passed as a reader, a writer and a change
        // signal, all bound to the fixture's own objects. The final 1 is the stretch factor: the
        // sidebar is held at 220, so in a picture 1040 wide the pane takes the other 820.
        row->addWidget(
            new SettingsView(
                model_, window_.scratch.settings, AppVersion{"0.9", "214"}, supportFiles_,
                {[this] { return window_.theme.choice(); },
                 [this](ThemeChoice choice) { window_.theme.setChoice(choice); }, &window_.theme.changes()},
                {[this] { return window_.shell.alwaysOverlay(); },
                 [this](bool on) { window_.shell.setAlwaysOverlay(on); }, &window_.shell.changes()},
                shortcuts_, [] {},
                [] { return new AccountsSection(sampleAccounts, [] { return nullptr; }); }),
            1);
    }
    QSize sizeHint() const override { return {1040, 660}; }

    // Public because the arrange functions below reach into it and into shortcuts_. It has to stay
    // the first member: shortcuts_ and model_ are initialised from it.
    testing::WindowFixture window_;
    // The finished window's commands: all but the two that are not built yet.
    ShortcutsSectionModel shortcuts_{
        window_.registry, window_.capture, confirmations_,
        AvailableCommands(
            [](const CommandID& id) {
                // These two ids are filtered out by hand; the titles of the rest are looked up in
                // the window's own commands.
                return id != DefaultShortcuts::searchID && id != DefaultShortcuts::findInMessageID;
            },
            [this](const CommandID& id) { return window_.commands->availableCommands().title(id); })};

private:
    SettingsModel model_{window_.scratch.settings};
    Confirmations confirmations_;
    boost::asio::io_context loop_;
    ManualClock clock_;
    std::shared_ptr<LogFile> log_ =
        std::make_shared<LogFile>(std::filesystem::path("/nonexistent"), LogFile::systemNow,
                                  LogFile::fixedOffset(std::chrono::seconds(0)));
    // Takes log_, clock_ and loop_, so it must be declared after them. Nothing in this class runs
    // loop_ or moves clock_. The callback answers true without touching the path it is given.
    SupportFiles supportFiles_{"/home/ada/.local/share/tolmo", log_,
                               std::make_shared<Toasts>(clock_, loop_.get_executor()),
                               [](const std::filesystem::path&) { return true; }};
};

const Surface general{"settings-general",
                      [] { return std::make_unique<SettingsPicture>(SettingsSection::general); }};
const Surface accounts{"settings-accounts",
                       [] { return std::make_unique<SettingsPicture>(SettingsSection::accounts); }};
const Surface sync{"settings-sync", [] { return std::make_unique<SettingsPicture>(SettingsSection::sync); }};
const Surface appearance{"settings-appearance",
                         [] { return std::make_unique<SettingsPicture>(SettingsSection::appearance); }};
const Surface about{"settings-about",
                    [] { return std::make_unique<SettingsPicture>(SettingsSection::about); }};
const Surface shortcutsPage{
    "settings-shortcuts", [] {
        return std::make_unique<SettingsPicture>(SettingsSection::keyboard, [](auto& picture) {
            // One binding given a key of its own, one left without keys.
            auto& registry = picture.window_.registry;
            // The stored text must be a valid chord, because the parsed result is dereferenced
            // without a check.
            registry.addChord(*KeyChord::fromStoredText("cmd+shift+a"), "mail.archive");
            // A command is left without keys by removing its chords one at a time: a binding with
            // two chords takes two calls.
            const auto flag = registry.binding("mail.toggleFlag");
            for (const auto& chord : flag->chords)
                registry.removeChord(chord, "mail.toggleFlag");
        });
    }};
const Surface shortcutConflict{
    "settings-shortcuts-conflict", [] {
        // The add for settings.open comes first, so that the cmd+K offered to the capture
        // afterwards is taken as the answer to it. Offered earlier, the key would belong to no
        // pending add.
        return std::make_unique<SettingsPicture>(SettingsSection::keyboard, [](SettingsPicture& picture) {
            picture.shortcuts_.add("settings.open");
            picture.window_.capture.offer({std::string("k"), KeyChord::Modifiers::command});
        });
    }};

// The harness of the add-account tests, outside a test: the fake Google, the scratch store, the loop.
struct SignInBench : testing::AddAccountHarness {
    using AddAccountHarness::browser;
    using AddAccountHarness::browserStarts;
    using AddAccountHarness::chosen;
    using AddAccountHarness::google;
    using AddAccountHarness::installClient;
    using AddAccountHarness::loop;
    using AddAccountHarness::model;
    using AddAccountHarness::runUntil;

    // GoogleTest leaves this pure virtual in its fixtures. The empty body lets the harness be
    // created with make_unique, with no test being run.
    void TestBody() override {}
    // Handles Qt's pending events at each check, so the widgets keep up while the harness waits
    // for the model. Only the kind of the step is compared, so a wait for the kind the model is
    // already at is met at the first check.
    void settle(AddAccountStep::Kind kind) {
        runUntil([&] {
            QApplication::processEvents();
            return model->step().kind == kind;
        });
    }
};

// Outlives the sheet: once the sheet has let go of the flow, the flow goes, cancelling a sign-in under
// way, which then ends on the loop.
struct BenchHolder {
    std::unique_ptr<SignInBench> bench = std::make_unique<SignInBench>();
    ~BenchHolder() {
        // The order matters: the model is dropped first, which starts the cancelling, then the
        // browser is joined, and only then does the loop run what is left.
        bench->model.reset();
        bench->browser.join();
        // An io_context that has stopped or run out of work returns at once from a further run
        // until it is restarted; without this line the cancelled sign-in's handlers could be left
        // unrun.
        bench->loop.restart();
        // Returns as soon as no work is left, and after 200 milliseconds at the latest, so
        // leftover work can't hold up the teardown.
        bench->loop.run_for(std::chrono::milliseconds(200));
    }
};

// The sheet drawn in place (a plain widget, not a window of its own), its bench living as long as it.
class SheetPicture : private BenchHolder, public AddAccountView {
public:
    // BenchHolder is listed as the first base so that the bench exists when AddAccountView's
    // constructor is given its model, and is destroyed only after the view. Swapping the bases
    // would break both.
    explicit SheetPicture(std::function<void(SignInBench&)> arrange)
        : AddAccountView(
              bench->model, [] {}, nullptr, [](QWidget*) { return std::nullopt; }) {
        // Qt::Widget is zero, so this clears any window type set by the base constructor and must
        // come after it.
        setWindowFlags(Qt::Widget);
        // Runs once the sheet is built, so the steps it drives the model through happen with the
        // view already in place.
        arrange(*bench);
    }
};

// The arrange function does nothing and appear() is not called, so the sheet shows the step the
// model starts at.
const Surface sheetChecking{"add-account-checking",
                            [] { return std::make_unique<SheetPicture>([](SignInBench&) {}); }};
const Surface sheetNeedsFile{"add-account-client-file", [] {
                                 return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                     bench.model->appear();
                                     bench.settle(AddAccountStep::Kind::needsClientFile);
                                 });
                             }};
// The file is valid JSON but describes a "web" client and has no "installed" entry. The model ends
// at needsClientFile, the same kind as when no file was chosen.
const Surface sheetRefusedFile{"add-account-client-file-refused", [] {
                                   return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                       bench.model->chooseClientFile(
                                           bench.chosen("{\"web\": {}}", "client.json"));
                                       bench.settle(AddAccountStep::Kind::needsClientFile);
                                   });
                               }};
const Surface sheetForeignFile{
    "add-account-client-file-elsewhere", [] {
        return std::make_unique<SheetPicture>([](SignInBench& bench) {
            // The raw strings join into one document. It has an "installed" entry with Google's
            // sign-in address, but its token_uri is on another host, and the model again settles
            // at needsClientFile.
            bench.model->chooseClientFile(bench.chosen(
                R"({"installed": {"client_id": "4815-tolmo.apps.googleusercontent.com", "client_secret": "s",)"
                R"( "auth_uri": "https://accounts.google.com/o/oauth2/auth",)"
                R"( "token_uri": "https://tokens.example.net/token"}})",
                "client.json"));
            bench.settle(AddAccountStep::Kind::needsClientFile);
        });
    }};
const Surface sheetReady{
    "add-account-ready",
    [] { return std::make_unique<SheetPicture>([](SignInBench& bench) { bench.installClient(); }); }};
// There is no wait after signIn(), so the picture catches the sign-in while it is under way.
// browserStarts is set beforehand so that it already holds when the sign-in begins.
const Surface sheetSigningIn{"add-account-signing-in", [] {
                                 return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                     bench.installClient();
                                     bench.browserStarts = false;
                                     bench.model->signIn();
                                 });
                             }};
const Surface sheetNoBrowser{"add-account-no-browser", [] {
                                 return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                     bench.installClient();
                                     bench.browserStarts = false;
                                     bench.model->signIn();
                                     // Same setup as the signing-in picture, but run on until the
                                     // model reports an address it couldn't open. The wait is on
                                     // that address because settle() can only tell steps apart by
                                     // kind.
                                     bench.runUntil(
                                         [&] { return bench.model->unopenedAddress().has_value(); });
                                 });
                             }};
const Surface sheetAdded{"add-account-added", [] {
                             return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                 bench.installClient();
                                 bench.model->signIn();
                                 bench.settle(AddAccountStep::Kind::added);
                             });
                         }};
const Surface sheetFailed{"add-account-failed", [] {
                              return std::make_unique<SheetPicture>([](SignInBench& bench) {
                                  bench.installClient();
                                  // The answer has to be in place before signIn(), since the
                                  // exchange is made during the sign-in. The trailing spaces
                                  // inside the pieces keep the words apart when they are joined,
                                  // and the long description shows how the sheet wraps an error.
                                  bench.google.answerExchangesWith(testing::FakeResponse::json(
                                      400,
                                      R"({"error":"invalid_client","error_description":"The OAuth client )"
                                      R"(was deleted. Ask the owner of the Google Cloud project to create )"
                                      R"(a new Desktop app client, download its file and choose it here )"
                                      R"(again; the old file no longer signs anyone in."})"));
                                  bench.model->signIn();
                                  bench.settle(AddAccountStep::Kind::failed);
                              });
                          }};

} // namespace
} // namespace tolmo::screenshots
