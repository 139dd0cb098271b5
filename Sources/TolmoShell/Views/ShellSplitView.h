#pragma once

#include "TolmoShell/ShellLayout.h"
#include "TolmoShell/ShellSurface.h"

#include <QStackedWidget>
#include <map>
#include <optional>
#include <set>
#include <string>

class QSplitter;

namespace tolmo {

class ChangeBridge;
class ShellColumnFactory;
class ShellSidebarList;
class WindowCommands;

// The main window's columns: one splitter per surface (sidebar, content list, detail, inspector), made
// the first time the surface shows and kept, with its column widths, for the window's life. At every
// change of the shell state or the window width it installs the active surface's splitter and decides
// which columns show, which sidebar list is on screen and where each content lies.
//
// Collapsing a column hides it. The one divider that can be dragged, after the content list, draws one
// pixel and is grabbed over 11.
class ShellSplitView : public QStackedWidget {
public:
    static constexpr int sidebarColumn = 260;
    static constexpr int listMinimum = 320;
    static constexpr int listMaximum = 700;
    static constexpr int detailMinimum = 400;
    static constexpr int inspectorColumn = 348;
    // The content list's first width on each surface; later widths are the user's.
    static constexpr int listStart = 500;
    static constexpr int grabWidth = 11;

    // All outlive the view.
    ShellSplitView(WindowCommands& commands, const ShellColumnFactory& factory, ShellPlacements& placements,
                   QWidget* parent = nullptr);

    // The layout for the window's width as last reported (nothing changes before the first report).
    void apply();

    // The installed surface's splitter, its docked sidebar and content list (null where it has none).
    QSplitter* splitter() const;
    ShellSidebarList* sidebar() const;
    QWidget* list() const;
    // The column showing `content` on the installed surface, null when it has none.
    QWidget* column(ShellContent content) const;
    // The area that grabs the divider after the content list, null without one.
    QWidget* listGrip() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ItemSet {
        QSplitter* splitter = nullptr;
        ShellSidebarList* sidebar = nullptr;
        std::optional<ShellSidebarContent> sidebarContent;
        QWidget* list = nullptr;
        QWidget* inspector = nullptr;
        std::map<ShellContent, QWidget*> columns;
    };
    struct Observed {
        ActiveSurface surface;
        bool sidebarOpen;
        bool alwaysOverlay;
        std::set<std::string> asidesShut;
        bool dismissed;
        std::optional<double> width;
        friend bool operator==(const Observed&, const Observed&) = default;
    };

    Observed observed() const;
    void stateChanged();
    std::string surfaceKey() const;
    ItemSet makeItems(const ActiveSurface& surface);
    void install();
    const ItemSet* installedSet() const;
    void positionList();
    void placeGrip();

    WindowCommands& commands_;
    const ShellColumnFactory& factory_;
    ShellPlacements& placements_;
    std::map<std::string, ItemSet> itemSets_;
    std::optional<std::string> installed_;
    std::set<std::string> positioned_;
    std::optional<Observed> last_;
    bool applying_ = false;
    bool pending_ = false;
    ChangeBridge* commandChanges_;
    ChangeBridge* shellChanges_;
    QWidget* grip_;
};

} // namespace tolmo
