#pragma once

// The keyboard shortcuts in force, read-only, in two balanced columns: the bindings by group as the
// settings list them, then the chords the desktop keeps. A window-modal sheet of the main window, 820 by
// 560; "Done" or Escape closes it. Its content follows the registry while it is open.

#include "TolmoCommon/Commands/AvailableCommands.h"

#include <QDialog>

#include <functional>

class QScrollArea;

namespace tolmo {

class ShortcutRegistry;

class ShortcutOverview : public QDialog {
public:
    static constexpr QSize sheetSize{820, 560};

    // `available` names the commands of the window that asked; the registry outlives the sheet.
    ShortcutOverview(ShortcutRegistry& registry, std::function<AvailableCommands()> available,
                     QWidget* parent = nullptr);

    // The groups' titles as shown, left column then right.
    QStringList groupTitles() const;

private:
    void fill();

    ShortcutRegistry& registry_;
    std::function<AvailableCommands()> available_;
    QScrollArea* scroll_;
};

} // namespace tolmo
