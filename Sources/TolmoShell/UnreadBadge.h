#pragma once

// The unread count of every inbox as one short text, and the watcher that keeps the launcher's badge and
// the tray icon on it.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoStore/FolderSummary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmo {

namespace UnreadBadge {

inline constexpr int largest = 9;

// Nothing below 1, the digits up to 9, "9+" above.
std::optional<std::string> text(int unread);

// "tolmo, 3 unread", or "tolmo" without a badge: the tray icon's tooltip and accessible name.
std::string label(const std::optional<std::string>& badge);

} // namespace UnreadBadge

// Where the badge shows outside the windows (the launcher entry's count, the tray icon).
class LauncherBadge {
public:
    virtual ~LauncherBadge() = default;
    // Absent removes the badge.
    virtual void show(const std::optional<std::string>& badge) = 0;
};

// Follows the folder counts and writes the badge only when its text changes. Main thread only.
class UnreadWatcher {
public:
    using Folders = std::function<const std::map<std::int64_t, std::vector<FolderSummary>>&()>;

    // `folders` answers the library's counts now; `changes` tells when they may have changed.
    UnreadWatcher(Folders folders, ChangeSignal& changes, std::shared_ptr<LauncherBadge> launcher);

    // Reads the counts now and follows them; a second call does nothing.
    void start();
    const std::optional<std::string>& badge() const { return badge_; }
    ChangeSignal& badgeChanges() { return badgeChanges_; }

private:
    void refresh();

    Folders folders_;
    ChangeSignal& changes_;
    std::shared_ptr<LauncherBadge> launcher_;
    std::optional<std::string> badge_;
    std::optional<ChangeSignal::Subscription> observing_;
    ChangeSignal badgeChanges_;
};

} // namespace tolmo
