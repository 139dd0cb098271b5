// The mail window's columns: the message list of a working morning's inbox, an empty folder, and the
// account chip over two accounts, with all of them and with one chosen; the sidebar over those two accounts
// with the work one open down to its nested labels.

#include "Surfaces.h"
#include "TolmoMail/Views/AccountChipView.h"
#include "TolmoMail/Views/MailSidebarView.h"
#include "TolmoMail/Views/MessageListView.h"
#include "TolmoMailWidgetTests/SampleMail.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

namespace tolmo::screenshots {
namespace {

using testing::FixedListSource;

// A Wednesday morning, so the rows show times, "Yesterday", weekdays and a date.
constexpr double morning = 1773826200; // 2026-03-18 09:30 UTC

// Holds the list's source as a member and fills it before the view is built, so the view finds its
// rows and its selection in place from the start.
class ListHost : public QWidget {
public:
    explicit ListHost(std::vector<MessageEntry> messages, std::optional<std::int64_t> selected) {
        source_.setMessages(std::move(messages));
        source_.select(selected);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 6, 0, 0);
        // Adding the view to the host's layout makes the host its Qt parent and owner. The clock
        // is a lambda returning the fixed instant, so the wording of the row times doesn't depend
        // on the day the picture is taken.
        layout->addWidget(new MessageListView(source_, [] { return morning; }));
    }
    QSize sizeHint() const override { return {380, 560}; }

private:
    FixedListSource source_;
};

// The sample inbox is dated from the same instant the view's clock returns; changing one without
// the other would shift the row labels. 103 is the id of the selected message.
const Surface messageList{"mail-message-list",
                          [] { return std::make_unique<ListHost>(testing::sampleInbox(morning), 103); }};
const Surface emptyFolder{"mail-message-list-empty", [] {
                              return std::make_unique<ListHost>(std::vector<MessageEntry>{}, std::nullopt);
                          }};

class ChipHost : public QWidget {
public:
    explicit ChipHost(AccountScope scope) {
        source_.setAccounts(testing::sampleAccounts());
        source_.setScope(scope);
        handlers_.canShowShortcuts = [] { return true; };
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->addWidget(new AccountChipView(source_, handlers_));
    }
    // The width is fixed and the height comes from the layout: a chip asking for 40 pixels gives a
    // host 60 high, with the margins of 10 above and below.
    QSize sizeHint() const override { return {254, QWidget::sizeHint().height()}; }

private:
    testing::FixedChipSource source_;
    MailSidebarHandlers handlers_;
};

const Surface allAccounts{"mail-account-chip-all",
                          [] { return std::make_unique<ChipHost>(AccountScope::all()); }};
const Surface oneAccount{"mail-account-chip-one",
                         [] { return std::make_unique<ChipHost>(AccountScope::account(2)); }};

class SidebarHost : public QWidget {
public:
    SidebarHost() {
        // Only account 2 has a status entry, a failed reach; account 1 has none.
        source_.setLibrary(
            testing::sampleAccounts(), testing::sampleFolders(),
            {{2, {AccountReach::failed("Gmail did not accept the password."), AccountWatch::notTried()}}});
        source_.choose(MailListScope::folder(16));
        chipSource_.setAccounts(testing::sampleAccounts());
        // Openness is set separately for accounts and folders, so the nested labels need both
        // account 2 and the folders 15 and 16 open.
        expansion_.setAccountOpen(true, 1);
        expansion_.setAccountOpen(true, 2);
        expansion_.setFolderOpen(true, 15);
        expansion_.setFolderOpen(true, 16);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MailSidebarView(source_, chipSource_, expansion_, handlers_));
    }
    QSize sizeHint() const override { return {254, 640}; }

private:
    // Declared before expansion_, whose initialiser builds the settings path inside this folder.
    // Members go in reverse order, so the folder is removed only after expansion_ is gone.
    QTemporaryDir settingsFolder_;
    SidebarExpansion expansion_{SettingsStore::open(settingsFolder_.filePath("settings.json").toStdString())};
    testing::FixedSidebarSource source_;
    testing::FixedChipSource chipSource_;
    MailSidebarHandlers handlers_;
};

const Surface sidebar{"mail-sidebar", [] { return std::make_unique<SidebarHost>(); }};

} // namespace
} // namespace tolmo::screenshots
