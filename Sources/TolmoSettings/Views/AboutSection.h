#pragma once

#include "TolmoCommon/AppVersion.h"
#include "TolmoSettings/Views/SettingsCardPage.h"

class QLabel;
class QPushButton;

namespace tolmo {

class SupportFiles;

// The About page: the name and version, and where the data folder and today's log file lie, each with a
// button that shows it in the file manager. The log file is looked up again each time the page is shown.
class AboutSection : public SettingsCardPage {
public:
    // `supportFiles` outlives the page.
    AboutSection(AppVersion version, const SupportFiles& supportFiles, QWidget* parent = nullptr);

    static constexpr const char* noLogFile = "No log file yet";
    static constexpr const char* showButton = "Show in File Manager";

    QLabel& version() const { return *version_; }
    QLabel& dataFolder() const { return *dataFolder_; }
    QLabel& logFile() const { return *logFile_; }
    QPushButton& showDataFolder() const { return *showDataFolder_; }
    QPushButton& showLogFile() const { return *showLogFile_; }

    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const SupportFiles& supportFiles_;
    QLabel* version_;
    QLabel* dataFolder_;
    QLabel* logFile_;
    QPushButton* showDataFolder_;
    QPushButton* showLogFile_;
};

} // namespace tolmo
