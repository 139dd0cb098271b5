#pragma once

// A settings surface over a scratch settings file, the shortcut editor over a small set of bindings, and
// the support files over a scratch data folder whose reveals are recorded.

#include "TolmoCommon/Keyboard/ShortcutCapture.h"
#include "TolmoCommon/Keyboard/ShortcutRegistry.h"
#include "TolmoCommon/LogFile.h"
#include "TolmoCommon/SupportFiles.h"
#include "TolmoCommon/Toasts.h"
#include "TolmoKeyboardTests/ShortcutBindingsTesting.h"
#include "TolmoPlatform/ManualClock.h"
#include "TolmoSettings/SettingsModel.h"
#include "TolmoSettings/ShortcutsSectionModel.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <QApplication>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

namespace tolmo::testing {

class SettingsViewTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "defaults.json";
    SettingsStore settings = SettingsStore::open(file);
    // Another writer of the same file: the sync schedule, a second window, another process.
    SettingsStore elsewhere = SettingsStore::open(file);
    SettingsModel model{settings};

    ShortcutRegistry registry{
        {binding("commandBar.open", {"cmd+k"}), binding("settings.open", {"cmd+,"}),
         binding("mail.archive", {"e"}, ShortcutScope::mailList, ShortcutBinding::Group::mail),
         binding("mail.find", {"cmd+f"}, ShortcutScope::mailList, ShortcutBinding::Group::mail),
         binding("mail.next", {"j", "pagedown"}, ShortcutScope::mailList,
                 ShortcutBinding::Group::navigation)},
        {{"Quit tolmo", chord("cmd+q")}},
        settings};
    ShortcutCapture capture;
    Confirmations confirmations;
    // The window has every command but "Find in message".
    ShortcutsSectionModel shortcuts{
        registry, capture, confirmations,
        AvailableCommands([](const CommandID& id) { return id.rawValue != "mail.find"; },
                          [](const CommandID& id) -> std::optional<std::string> {
                              if (id.rawValue == "commandBar.open")
                                  return "Open the command bar";
                              return std::nullopt;
                          })};

    boost::asio::io_context loop;
    ManualClock clock;
    std::vector<std::filesystem::path> revealed;
    std::shared_ptr<LogFile> log = std::make_shared<LogFile>(folder.path() / "logs", LogFile::systemNow,
                                                             LogFile::fixedOffset(std::chrono::seconds(0)));
    SupportFiles supportFiles{folder.path() / "data", log,
                              std::make_shared<Toasts>(clock, loop.get_executor()),
                              [this](const std::filesystem::path& path) {
                                  revealed.push_back(path);
                                  return true;
                              }};

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace tolmo::testing
