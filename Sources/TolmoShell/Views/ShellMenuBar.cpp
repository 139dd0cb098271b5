/*
 * Builds the menus from lists of Item and keeps those lists in menus_, each item beside the
 * QAction that shows it. An item either has an action of its own or stands for a command, whose
 * binding bindingOf() looks up afresh both when a menu is refreshed and when the item is chosen.
 * The constructor refreshes every menu once, and after that each menu refreshes itself as it
 * opens. The signal handlers hold references into menus_, so its item lists must not be copied or
 * resized once connected.
 */
#include "TolmoShell/Views/ShellMenuBar.h"

#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/Views/MenuItems.h"
#include "TolmoMail/Commands/MailCommands.h"
#include "TolmoShell/DefaultShortcuts.h"
#include "TolmoShell/ShellMenus.h"
#include "TolmoShell/ShortcutDelivery.h"
#include "TolmoShell/ViewKind.h"
#include "TolmoShell/WindowCommands.h"

#include <QAction>
#include <QMenu>

namespace tolmo {

namespace {

const CommandID composeCommand{"mail.compose"};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Performs a binding the menu found while bringing the window forward, logged from the menu.
void deliver(const std::optional<ShortcutBinding>& binding, WindowCommands& commands) {
    // With nothing bound to the command, the window still comes forward and nothing else happens.
    if (!binding)
        return;
    // The action is performed while the arguments are evaluated, so the log entry carries its
    // result.
    ShortcutDelivery::log(binding->action.perform(commands), *binding, ShortcutDelivery::Source::menu);
}

// Runs the window's runnable binding of `id` with no arguments, when it can run now.
void runAvailable(WindowCommands& commands, const CommandID& id) {
    // A binding that gives a reason for being unavailable is passed over silently, as is a missing
    // one.
    if (auto binding = commands.runnableBinding(id); binding && !binding->unavailableReason())
        binding->run({});
}

// Three things must hold together: the main window is key, the command has a runnable binding, and
// that binding gives no reason against running.
bool availableNow(WindowCommands& commands, const CommandID& id) {
    auto binding = commands.runnableBinding(id);
    return commands.windowIsKey() && binding && !binding->unavailableReason();
}

} // namespace

// One menu item: either the binding of a command (the common rule), or an action of its own with its own
// enabled rule.
struct ShellMenuBar::Item {
    // Decides which registry question bindingOf() asks: `running` goes to bindingRunning(),
    // `seeding` to bindingSeeding().
    enum class Lookup { running, seeding };

    QString title;
    // The binding item: which command, found how; a pair's member is chosen afresh each time.
    std::optional<CommandID> command;
    Lookup lookup = Lookup::running;
    // Only the address is kept, so the pair must outlive the menu bar.
    const PairMenuItem* pair = nullptr;
    // An item of its own: what choosing does, and when it is enabled (absent: always).
    std::function<void()> action;
    std::function<bool()> enabled;
    bool separator = false;
    // Stays null for a separator, and the loops over items use that to skip it.
    QAction* qaction = nullptr;

    static Item binding(QString title, CommandID id, Lookup lookup = Lookup::running) {
        Item item;
        item.title = std::move(title);
        item.command = std::move(id);
        item.lookup = lookup;
        return item;
    }
    // Sets neither title nor command: both come from the pair's current member in bindingOf().
    static Item pairOf(const PairMenuItem& pair) {
        Item item;
        item.pair = &pair;
        return item;
    }
    static Item own(const char* title, std::function<void()> action, std::function<bool()> enabled = {}) {
        Item item;
        item.title = QString::fromUtf8(title);
        item.action = std::move(action);
        item.enabled = std::move(enabled);
        return item;
    }
    static Item divider() {
        Item item;
        item.separator = true;
        return item;
    }
};

ShellMenuBar::ShellMenuBar(Parts parts, QWidget* parent) : QMenuBar(parent), parts_(std::move(parts)) {
    using Lookup = Item::Lookup;
    auto& shortcuts = parts_.shortcuts;
    // The closures below hold the commands weakly, so a closure that runs after they are gone does
    // nothing with them.
    const std::weak_ptr<WindowCommands> weak = parts_.commands;
    // The three items that bring the window forward first, then act on it whatever had the focus.
    auto forward = [this, weak](std::function<void(WindowCommands&)> then) {
        // The window is shown before `then` runs, so a binding that `then` looks up is found with
        // the window already asked forward, not as things stood when the menu opened.
        return [this, weak, then] {
            parts_.showMainWindow();
            if (auto commands = weak.lock())
                then(*commands);
        };
    };
    // Makes the enabled rule of an item with its own action. It is evaluated at each refresh, not
    // when the menu is built.
    auto whileKey = [weak](CommandID id) {
        return [weak, id] {
            auto commands = weak.lock();
            return commands && availableNow(*commands, id);
        };
    };
    // Tests the key window and the availability again at the moment of choosing, because the
    // enabled state shown dates from the last refresh and may be out of date.
    auto runWhileKey = [weak](CommandID id) {
        return [weak, id] {
            if (auto commands = weak.lock(); commands && commands->windowIsKey())
                runAvailable(*commands, id);
        };
    };

    addMenuOf(
        QStringLiteral("tolmo"),
        {Item::own("About tolmo", forward([](WindowCommands& commands) { commands.openSettings("about"); })),
         Item::own("Check for Updates…", runWhileKey(WindowCommands::checkUpdates().id),
                   whileKey(WindowCommands::checkUpdates().id)),
         Item::divider(), Item::own("Settings…", forward([&shortcuts](WindowCommands& commands) {
                                        deliver(shortcuts.bindingRunning(WindowCommands::openSettingsID),
                                                commands);
                                    })),
         Item::own("Add Account…", runWhileKey(WindowCommands::addAccountID),
                   whileKey(WindowCommands::addAccountID)),
         Item::divider(), Item::own("Quit tolmo", [this] { parts_.quit(); })});
    addMenuOf(QStringLiteral("File"),
              {Item::binding(QStringLiteral("New Message"), composeCommand, Lookup::seeding)});
    // The view items follow the order of ViewKinds::allCases, so a kind added there appears here
    // without a change to this code.
    std::vector<Item> view;
    for (ViewKind kind : ViewKinds::allCases)
        view.push_back(Item::binding(text(std::string(ViewKinds::title(kind))), ViewKinds::commandID(kind)));
    view.push_back(Item::divider());
    view.push_back(Item::binding(QStringLiteral("Show Command Bar"), WindowCommands::openBarID));
    view.push_back(Item::pairOf(PairMenuItem::sidebar()));
    addMenuOf(QStringLiteral("View"), std::move(view));
    addMenuOf(QStringLiteral("Message"),
              {Item::binding(QStringLiteral("Reply"), CommandID("mail.reply")),
               Item::binding(QStringLiteral("Reply All"), CommandID("mail.replyAll")),
               Item::binding(QStringLiteral("Forward"), CommandID("mail.forward")), Item::divider(),
               Item::pairOf(PairMenuItem::read()), Item::pairOf(PairMenuItem::flag()), Item::divider(),
               Item::binding(QStringLiteral("Delete"), MailCommands::deleteMessage),
               Item::binding(QStringLiteral("Archive"), MailCommands::archiveMessage),
               Item::binding(QStringLiteral("Move to…"), MailCommands::moveMessage, Lookup::seeding)});
    addMenuOf(QStringLiteral("Mailbox"),
              {Item::binding(QStringLiteral("Get All New Mail"), MailCommands::getNewMail),
               Item::binding(QStringLiteral("Go to Folder…"), MailCommands::openFolder, Lookup::seeding),
               Item::divider(),
               Item::own("Rebuild Folder", runWhileKey(MailCommands::rebuildFolder),
                         whileKey(MailCommands::rebuildFolder))});
    addMenuOf(QStringLiteral("Help"),
              {Item::own("Keyboard Shortcuts", forward([&shortcuts](WindowCommands& commands) {
                             deliver(shortcuts.bindingRunning(WindowCommands::showShortcutsID), commands);
                         })),
               Item::divider(), Item::own("Show Log File", [this] { parts_.showLogFile(); }),
               Item::own("Show Data Folder", [this] { parts_.showDataFolder(); })});
    // Gives every item its chord and enabled state before any menu has been opened. The pair items
    // also get their first title here.
    refresh();
}

ShellMenuBar::~ShellMenuBar() = default;

QMenu* ShellMenuBar::addMenuOf(const QString& title, std::vector<Item> items) {
    QMenu* menu = addMenu(title);
    for (auto& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // A pair's title is still empty at this point, and refresh() fills it in.
        item.qaction = MenuItems::add(*menu, item.title, std::nullopt);
    }
    // Moving the vector hands over its storage, so the items keep their addresses. The connections
    // are made after the move, against the stored items rather than the emptied parameter.
    menus_.emplace_back(menu, std::move(items));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { refresh(*menu); });
    // The items stay where they are: the list of each menu is moved, never copied, as menus are added.
    for (Item& item : menus_.back().second) {
        if (!item.qaction)
            continue;
        // The handler holds a reference to the stored item. For a command it looks the binding up
        // again, so a binding or pair member that changed since the menu opened is the one that
        // gets chosen.
        connect(item.qaction, &QAction::triggered, this, [this, &item] {
            if (item.action)
                item.action();
            else
                ShellMenus::choose(bindingOf(item).second, *parts_.commands);
        });
    }
    return menu;
}

// Serves only command and pair items. Items with an action of their own are handled before this is
// called, both in refresh() and in the triggered handler.
std::pair<QString, std::optional<ShortcutBinding>> ShellMenuBar::bindingOf(const Item& item) const {
    auto& commands = *parts_.commands;
    QString title = item.title;
    // Only a pair item has no command here, and the branch below replaces this id with that of its
    // member.
    CommandID id = item.command.value_or(CommandID(""));
    if (item.pair) {
        // The first member whenever the main window is not key.
        const auto& member = item.pair->member(commands.windowIsKey() ? &commands : nullptr);
        title = text(member.title);
        id = member.id;
    }
    // Pair items keep the default lookup, so they ask for the running binding.
    return {title, item.lookup == Item::Lookup::seeding ? parts_.shortcuts.bindingSeeding(id)
                                                        : parts_.shortcuts.bindingRunning(id)};
}

QMenu* ShellMenuBar::menu(const QString& title) const {
    for (const auto& [menu, items] : menus_)
        if (menu->title() == title)
            return menu;
    return nullptr;
}

void ShellMenuBar::refresh() {
    for (auto& [menu, items] : menus_)
        refresh(*menu);
}

void ShellMenuBar::refresh(QMenu& menu) {
    // Menus are told apart by pointer, so two menus with the same title would still be refreshed
    // separately.
    for (auto& [each, items] : menus_) {
        if (each != &menu)
            continue;
        for (auto& item : items) {
            if (!item.qaction)
                continue;
            if (item.action) {
                // These items keep their fixed title and show no chord, so only the enabled state
                // is worked out again. An item without a rule is enabled.
                item.qaction->setEnabled(!item.enabled || item.enabled());
                continue;
            }
            const auto [title, binding] = bindingOf(item);
            const auto state = ShellMenus::state(binding, *parts_.commands);
            // Title and chord are set together, since a pair can change its title as well as its
            // binding between two openings.
            MenuItems::setChord(*item.qaction, title, state.keyEquivalent);
            item.qaction->setEnabled(state.enabled);
        }
    }
}

} // namespace tolmo
