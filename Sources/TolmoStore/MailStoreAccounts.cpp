/*
 * Keeps the account rows and each account's directory in the mail tree in step. Lookups, listing
 * and adding touch the database alone, while updating and removing go through `writeWithTree`,
 * because the tree finds an account's directory by its address. A changed address therefore moves
 * the directory in the same transaction that rewrites the row, after any earlier unfinished move
 * has been put right against the addresses of the other accounts. An account's own address and
 * those of its linked identities are also merged here into one list without repeats.
 */
#include "TolmoStore/Database/RecordRows.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoStore/TreeTransaction.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tolmo {
namespace {

std::string_view caseName(MailStore::AccountUpdateError::Case which) {
    switch (which) {
    case MailStore::AccountUpdateError::Case::notStored:
        return "notStored";
    case MailStore::AccountUpdateError::Case::addressTaken:
        return "addressTaken";
    }
    return {};
}

// Steps by code point rather than UTF-16 unit, so a surrogate pair is tested as one character.
// Empty text never enters the loop and counts as blank.
bool isBlank(const icu::UnicodeString& text) {
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1))
        if (!u_isUWhiteSpace(text.char32At(at)))
            return false;
    return true;
}

} // namespace

MailStore::AccountUpdateError::AccountUpdateError(Case which)
    : Error(std::string(caseName(which))), which_(which) {}

boost::asio::awaitable<std::vector<AccountRecord>> MailStore::accounts() const {
    return database_->writer().read(
        [](Connection& db) { return AccountRecord::ordered(RecordRows::fetchAll<AccountRecord>(db)); });
}

boost::asio::awaitable<std::optional<AccountRecord>> MailStore::account(std::int64_t id) const {
    return database_->writer().read(
        [id](Connection& db) { return RecordRows::fetchOne<AccountRecord>(db, id); });
}

boost::asio::awaitable<AccountRecord> MailStore::addAccount(AccountRecord account) const {
    // Lookup and insert share one write transaction, so of two simultaneous adds with one address
    // the second finds the first's row. The fields passed in are then dropped and the stored
    // record stays as it was.
    return database_->writer().write([account = std::move(account)](Connection& db) mutable {
        auto stored = RecordRows::fetchAll<AccountRecord>(db, "WHERE address = ?", {account.address});
        if (!stored.empty())
            return stored.front();
        RecordRows::insert(db, account);
        return account;
    });
}

boost::asio::awaitable<void> MailStore::updateAccount(AccountRecord account) const {
    return writeWithTree(
        *database_, tree_, [account = std::move(account)](Connection& db, const MailTree& tree) {
            using Case = AccountUpdateError::Case;
            if (!account.id)
                throw AccountUpdateError(Case::notStored);
            auto stored = RecordRows::fetchOne<AccountRecord>(db, *account.id);
            if (!stored)
                throw AccountUpdateError(Case::notStored);
            // With the address unchanged the directory already has its right name, so the row
            // alone is written.
            if (stored->address == account.address) {
                RecordRows::update(db, account);
                return;
            }
            auto others = db.fetchValue<std::int64_t>(
                "SELECT COUNT(*) FROM account WHERE address = ? AND id != ?", account.address, *account.id);
            if (others.value_or(0) != 0)
                throw AccountUpdateError(Case::addressTaken);
            // A move an earlier cut left undone is put right first, so the files move with this one.
            restoreAccountDirectory(*stored, db, tree);
            // The directory moves after the last statement: a statement that fails leaves it with the rows.
            RecordRows::update(db, account);
            // Takes the old address from `stored`, read before the update, since the row now holds
            // the new one.
            tree.renameAccount(stored->address, account.address);
        });
}

std::vector<std::string> MailStore::otherAddresses(const AccountRecord& account, Connection& db) {
    return db.fetchAll(
        "SELECT address FROM account WHERE id != ?", [](const Row& row) { return row.get<std::string>(0); },
        account.id.value_or(0));
}

// Call it while the row still holds the address the directory should return to; `updateAccount`
// does so before writing the new one.
void MailStore::restoreAccountDirectory(const AccountRecord& account, Connection& db, const MailTree& tree) {
    tree.restoreAccount(account.address, tree.movedAway(account.address, otherAddresses(account, db)));
}

boost::asio::awaitable<void> MailStore::removeAccount(std::int64_t id) const {
    return writeWithTree(*database_, tree_, [id](Connection& db, const MailTree& tree) {
        auto stored = RecordRows::fetchOne<AccountRecord>(db, id);
        if (!stored)
            return;
        // The address comes from the row, so the row is read first and deleted last: if deleting
        // the directory throws, the row remains and the removal can be tried again.
        tree.removeAccount(stored->address);
        RecordRows::deleteOne<AccountRecord>(db, id);
    });
}

boost::asio::awaitable<std::vector<std::string>> MailStore::addresses(std::int64_t accountID) const {
    return database_->writer().read([accountID](Connection& db) {
        auto all = db.fetchAll(
            "SELECT address FROM account WHERE id = ?",
            [](const Row& row) { return row.get<std::string>(0); }, accountID);
        auto linked = db.fetchAll(
            "SELECT identity.address FROM identityAccount\n"
            "JOIN identity ON identity.id = identityAccount.identityID\n"
            "WHERE identityAccount.accountID = ? ORDER BY identity.id",
            [](const Row& row) { return row.get<std::string>(0); }, accountID);
        all.insert(all.end(), linked.begin(), linked.end());
        std::vector<std::string> kept;
        std::set<std::string> seen;
        // The first spelling wins, and the account's own address comes first: "Ab" followed by
        // identities " ", "aB" and "c" gives "Ab", "c".
        for (auto& address : all) {
            auto text = icu::UnicodeString::fromUTF8(address);
            if (isBlank(text))
                continue;
            std::string lower;
            // The root locale makes the comparison independent of the user's language; Turkish
            // rules would lower "I" differently. `toUTF8String` appends, so `lower` must start
            // empty on each pass.
            text.toLower(icu::Locale::getRoot()).toUTF8String(lower);
            if (!seen.insert(lower).second)
                continue;
            kept.push_back(std::move(address));
        }
        return kept;
    });
}

} // namespace tolmo
