/*
 * Keeps the two sets of open ids in memory and mirrors them to comma-joined settings. The
 * constructor parses both settings; the setters and dropStale build a complete new set and hand it
 * to assign, which updates the field, writes the setting and then notifies. dropStale prunes
 * accounts and folders under separate conditions, since the folder lists may arrive after the
 * account list.
 */
#include "TolmoMail/Sidebar/SidebarExpansion.h"

#include "TolmoCommon/SettingsKey.h"
#include "TolmoShared/TextPieces.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tolmo {
namespace {

// An optional sign, then digits only: "+7" gives 7, while "7a", "-" and an empty piece give
// nothing.
std::optional<std::int64_t> signedDecimal(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    // Also refuses a second sign: after the "+" of "+-5" is cut off, from_chars alone would accept
    // the rest as -5.
    if (piece.empty() ||
        !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Negative numbers are dropped anyway, so their magnitude needs no reading.
    if (negative)
        return -1;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Digits beyond the signed 64-bit range are refused here, as from_chars reports them as an
    // error.
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

SidebarExpansion::IDs intersection(const SidebarExpansion::IDs& ids, const std::set<std::int64_t>& known) {
    SidebarExpansion::IDs result;
    // Both sets iterate in ascending order, which set_intersection requires.
    std::set_intersection(ids.begin(), ids.end(), known.begin(), known.end(),
                          std::inserter(result, result.end()));
    return result;
}

} // namespace

SidebarExpansion::SidebarExpansion(SettingsStore settings)
    : settings_(std::move(settings)), openAccounts_(ids(settings_.value(SettingsKey::sidebarOpenAccounts))),
      openFolders_(ids(settings_.value(SettingsKey::sidebarOpenFolders))) {}

void SidebarExpansion::setAccountOpen(bool open, std::int64_t accountID) {
    // Changed on a copy, so that assign can still compare the old set with the new one.
    IDs next = openAccounts_;
    open ? (void)next.insert(accountID) : (void)next.erase(accountID);
    assign(openAccounts_, std::move(next), SettingsKey::sidebarOpenAccounts, openAccountsChanged);
}

void SidebarExpansion::setFolderOpen(bool open, std::int64_t folderID) {
    IDs next = openFolders_;
    open ? (void)next.insert(folderID) : (void)next.erase(folderID);
    assign(openFolders_, std::move(next), SettingsKey::sidebarOpenFolders, openFoldersChanged);
}

void SidebarExpansion::dropStale(bool accountsRead, const std::vector<std::int64_t>& accounts,
                                 const std::map<std::int64_t, std::vector<FolderSummary>>& folders) {
    // Before the accounts are read the list may be empty for that reason alone, and pruning
    // against it would forget every open account.
    if (!accountsRead)
        return;
    // Compared here because assign writes the setting even when nothing differs.
    if (IDs kept = intersection(openAccounts_, {accounts.begin(), accounts.end()}); kept != openAccounts_)
        assign(openAccounts_, std::move(kept), SettingsKey::sidebarOpenAccounts, openAccountsChanged);

    // An account without an entry in the map would make its open folders look gone, so no folder
    // is dropped until each listed account has one.
    if (!std::all_of(accounts.begin(), accounts.end(), [&](std::int64_t id) { return folders.contains(id); }))
        return;
    std::set<std::int64_t> known;
    for (const auto& [accountID, summaries] : folders)
        for (const FolderSummary& summary : summaries)
            if (summary.folder.id)
                known.insert(*summary.folder.id);
    if (IDs kept = intersection(openFolders_, known); kept != openFolders_)
        assign(openFolders_, std::move(kept), SettingsKey::sidebarOpenFolders, openFoldersChanged);
}

SidebarExpansion::IDs SidebarExpansion::ids(std::string_view stored) {
    IDs result;
    // The set sorts and merges what is left: "7,3,7,-2" becomes 3 and 7.
    for (std::string_view piece : nonEmptyPieces(stored, ','))
        if (auto id = signedDecimal(piece); id && *id > 0)
            result.insert(*id);
    return result;
}

std::string SidebarExpansion::stored(const IDs& ids) {
    std::string text;
    for (std::int64_t id : ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    return text;
}

void SidebarExpansion::assign(IDs& field, IDs value, const Setting<std::string>& setting,
                              const ChangeSignal& changed) {
    const bool differs = value != field;
    field = std::move(value);
    // Written before the notification, so observers are told only after the field and the setting
    // have both been updated.
    settings_.set(stored(field), setting);
    if (differs)
        changed.notify();
}

} // namespace tolmo
