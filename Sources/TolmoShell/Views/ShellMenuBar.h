#pragma once

// The main window's menu bar: tolmo, File, View, Message, Mailbox and Help. Almost every item stands for
// the shortcut binding that runs (or seeds the command bar with) a command: it shows that binding's chord
// in its text, is enabled only when the binding could act on the main window, and delivers it as a key
// press would, logged from the menu. Titles, chords and enabled states are read afresh as a menu opens.
// The items register no shortcut: the key filter is the only key road.

#include "TolmoCommon/Keyboard/ShortcutBinding.h"

#include <QMenuBar>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolmo {

class ShortcutRegistry;
class WindowCommands;

class ShellMenuBar : public QMenuBar {
public:
    struct Parts {
        std::shared_ptr<WindowCommands> commands;
        ShortcutRegistry& shortcuts;
        // Brings the main window forward and makes it the active window.
        std::function<void()> showMainWindow;
        std::function<void()> showLogFile;
        std::function<void()> showDataFolder;
        // Asks to quit, by the one quit road.
        std::function<void()> quit;
    };

    explicit ShellMenuBar(Parts parts, QWidget* parent = nullptr);
    ~ShellMenuBar() override;

    // The menu titled `title` ("Message"), or null.
    QMenu* menu(const QString& title) const;
    // Reads every item again, as opening its menu does.
    void refresh();

private:
    struct Item;
    QMenu* addMenuOf(const QString& title, std::vector<Item> items);
    // The title to show and the binding in force of a binding item.
    std::pair<QString, std::optional<ShortcutBinding>> bindingOf(const Item& item) const;
    void refresh(QMenu& menu);

    Parts parts_;
    std::vector<std::pair<QMenu*, std::vector<Item>>> menus_;
};

} // namespace tolmo
