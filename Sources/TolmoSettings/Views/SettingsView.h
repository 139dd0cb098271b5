#pragma once

#include "TolmoCommon/AppVersion.h"
#include "TolmoCommon/SettingsSection.h"
#include "TolmoCommon/SettingsStore.h"
#include "TolmoCommon/ThemeChoice.h"
#include "TolmoSettings/Views/Bound.h"

#include <QWidget>
#include <functional>

class QScrollArea;

namespace tolmo {

class OutlineButton;
class SettingsModel;
class ShortcutsSectionModel;
class SupportFiles;
class TokenText;

// The content pane of the settings surface: a header with the breadcrumb, the title and the back button,
// a hairline, and the selected section's page in a scroll area below, built anew whenever the section
// changes. The General and Sync pages edit the settings store directly; the others get what the shell
// owns. The accounts page comes from the shell and is kept for the pane's whole life.
class SettingsView : public QWidget {
public:
    // `model`, `supportFiles` and `shortcuts` outlive the view; `accounts` is called once, here.
    SettingsView(SettingsModel& model, SettingsStore settings, AppVersion version,
                 const SupportFiles& supportFiles, Bound<ThemeChoice> theme, Bound<bool> alwaysOverlay,
                 ShortcutsSectionModel& shortcuts, std::function<void()> stepBack,
                 const std::function<QWidget*()>& accounts, QWidget* parent = nullptr);

    static constexpr const char* backToolTip = "One level back (Esc)";

    TokenText& breadcrumb() const { return *breadcrumb_; }
    TokenText& title() const { return *title_; }
    OutlineButton& back() const { return *back_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    // The page of the section shown.
    QWidget* page() const { return page_; }
    SettingsSection shownSection() const { return shown_; }

private:
    void showSection();
    void showHeader();
    QWidget* content(SettingsSection section);

    SettingsModel& model_;
    SettingsStore settings_;
    AppVersion version_;
    const SupportFiles& supportFiles_;
    Bound<ThemeChoice> theme_;
    Bound<bool> alwaysOverlay_;
    ShortcutsSectionModel& shortcuts_;
    QWidget* accounts_;
    TokenText* breadcrumb_;
    TokenText* title_;
    OutlineButton* back_;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    SettingsSection shown_;
};

} // namespace tolmo
