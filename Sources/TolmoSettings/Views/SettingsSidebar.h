#pragma once

#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/Kit/Icon.h"
#include "TolmoCommon/Kit/SidebarRowID.h"

#include <QWidget>
#include <optional>

class QListWidget;
class QModelIndex;

namespace tolmo {

class SettingsModel;
class TokenText;

// The sidebar of the settings surface: the six sections under "Settings", the selected one marked, and
// the name and version at the foot. Choosing a row shows its section, also the one already shown (which
// closes a sub-page); the mark follows the model whoever changes it.
class SettingsSidebar : public QWidget {
public:
    // `model` outlives the sidebar. The desktop names no sidebar row size: the window passes the one its
    // other sidebars use, and the icons take its size.
    SettingsSidebar(SettingsModel& model, AppVersion version, QWidget* parent = nullptr,
                    SidebarRowSize rowSize = SidebarRowSize::medium);

    QListWidget& list() const { return *list_; }
    TokenText& footer() const { return *footer_; }
    // The row's section id, as its sidebar identity; none for the heading.
    static std::optional<SidebarRowID> identity(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void select();
    void colourHeading();

    SettingsModel& model_;
    QListWidget* list_;
    TokenText* footer_;
};

} // namespace tolmo
