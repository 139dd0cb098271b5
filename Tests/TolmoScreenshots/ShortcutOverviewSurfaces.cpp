// The keyboard shortcuts sheet over the shipped shortcuts and the shell's window commands.

#include "Surfaces.h"
#include "TolmoShell/Views/ShortcutOverview.h"
#include "TolmoShellTests/WindowFixture.h"

namespace tolmo::screenshots {
namespace {

// The sheet with the window commands it reads from, which live as long as it does.
class OverviewHost : public QWidget {
public:
    OverviewHost() {
        auto* sheet = new ShortcutOverview(fixture_.registry, [this] { return fixture_.commands->availableCommands(); },
                                           this);
        sheet->setWindowFlags(Qt::Widget);
        setFixedSize(ShortcutOverview::sheetSize);
    }

private:
    testing::WindowFixture fixture_;
};

const Surface shortcutOverview{"shell-shortcut-overview", [] { return std::make_unique<OverviewHost>(); }};

} // namespace
} // namespace tolmo::screenshots
