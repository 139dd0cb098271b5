/*
 * Adds up unread inbox counts, shortens the sum to a badge text, and passes that text to the
 * launcher and observers when it differs from the last.
 */
#include "TolmoShell/UnreadBadge.h"

#include "TolmoMail/Sidebar/UnreadInboxSum.h"

namespace tolmo {

std::optional<std::string> UnreadBadge::text(int unread) {
    if (unread < 1)
        return std::nullopt;
    if (unread <= largest)
        return std::to_string(unread);
    return std::to_string(largest) + "+";
}

std::string UnreadBadge::label(const std::optional<std::string>& badge) {
    return badge ? "tolmo, " + *badge + " unread" : std::string("tolmo");
}

UnreadWatcher::UnreadWatcher(Folders folders, ChangeSignal& changes, std::shared_ptr<LauncherBadge> launcher)
    : folders_(std::move(folders)), changes_(changes), launcher_(std::move(launcher)) {}

void UnreadWatcher::start() {
    if (observing_)
        return;
    // Subscribing comes first, so a change after the initial read also triggers a refresh.
    observing_ = changes_.subscribe([this] { refresh(); });
    refresh();
}

void UnreadWatcher::refresh() {
    constexpr long long largestCount = 1000000; // past any badge, and far from overflowing an int
    long long unread = 0;
    for (const auto& [account, folders] : folders_())
        unread += UnreadInboxSum::of(folders);
    // Capped before narrowing: a sum of 3000000000 would not fit an int, while the cap still reads
    // "9+".
    const auto badge = UnreadBadge::text(unread > largestCount ? largestCount : int(unread));
    // The badge starts absent, so a first count of zero shows and notifies nothing.
    if (badge == badge_)
        return;
    // Stored before notifying, so observers calling badge() read the new text.
    badge_ = badge;
    if (launcher_)
        launcher_->show(badge_);
    badgeChanges_.notify();
}

} // namespace tolmo
