/*
 * Feeds the widgets under test from plain values in memory. Each source keeps its values beside
 * the signals that announce them; a setter stores first and notifies second, so a listener that
 * reads back from inside the signal sees the new value. Changes asked for through a source's
 * interface are also logged in a public vector, while the setters a test calls itself leave that
 * log alone. The free functions build accounts, folders and messages with fixed ids that fit
 * together, ready to hand to those setters.
 */
#pragma once

// A message list the tests and the pictures set by hand, and a realistic inbox to fill it with.

#include "TolmoMail/MessageList/MessageListSource.h"
#include "TolmoMail/Sidebar/AccountChipSource.h"
#include "TolmoMail/Sidebar/MailSidebarSource.h"
#include "TolmoMailViewTests/FolderFixtures.h"

#include <optional>
#include <string>
#include <vector>

namespace tolmo::testing {

class FixedListSource final : public MessageListSource {
public:
    bool hasScope() const override { return scoped_; }
    const std::vector<MessageEntry>& messages() const override { return messages_; }
    std::optional<std::int64_t> selectedMessageID() const override { return selected_; }
    // As the viewer: an equal value changes and tells nothing.
    void setSelectedMessageID(std::optional<std::int64_t> id) override {
        // Logged before select() compares, so choosing the same id twice leaves two entries here
        // although only the first one notifies.
        writes.push_back(id);
        select(id);
    }
    ChangeSignal& scopeChanges() override { return scopeChanges_; }
    ChangeSignal& messageChanges() override { return messageChanges_; }
    ChangeSignal& selectionChanges() override { return selectionChanges_; }

    // Notifies even when the flag stays the same, unlike select(), so a test can provoke a refresh
    // without a real change.
    void setScoped(bool scoped) {
        scoped_ = scoped;
        scopeChanges_.notify();
    }
    void setMessages(std::vector<MessageEntry> messages) {
        // The selection is left as it was, so selected_ may name a message the new list no longer
        // holds; call select() as well when the two must agree. References taken from messages()
        // earlier must not be used after this.
        messages_ = std::move(messages);
        messageChanges_.notify();
    }
    // The viewer's own change of the selection (after a move, say).
    void select(std::optional<std::int64_t> id) {
        // Two empty optionals are equal too, so clearing an already empty selection is silent:
        // from empty, select(5), select(5), select(nullopt) notifies twice.
        if (id == selected_)
            return;
        selected_ = id;
        selectionChanges_.notify();
    }

    std::vector<std::optional<std::int64_t>> writes; // by the list

private:
    // A fresh source has a scope but no messages and no selection, so a test that wants the state
    // without a scope must call setScoped(false).
    bool scoped_ = true;
    std::vector<MessageEntry> messages_;
    std::optional<std::int64_t> selected_;
    ChangeSignal scopeChanges_;
    ChangeSignal messageChanges_;
    ChangeSignal selectionChanges_;
};

class FixedChipSource final : public AccountChipSource {
public:
    const std::vector<AccountRecord>& accounts() const override { return accounts_; }
    const AccountScope& accountScope() const override { return scope_; }
    // The choice takes effect within the call: it is logged, then setScope() stores it and
    // notifies before this returns. Nothing is compared, so choosing the current scope again is
    // logged and announced again.
    void chooseAccount(AccountScope scope) override {
        choices.push_back(scope);
        setScope(scope);
    }
    ChangeSignal& accountChanges() override { return accountChanges_; }
    ChangeSignal& scopeChanges() override { return scopeChanges_; }

    void setAccounts(std::vector<AccountRecord> accounts) {
        accounts_ = std::move(accounts);
        accountChanges_.notify();
    }
    void setScope(AccountScope scope) {
        scope_ = scope;
        scopeChanges_.notify();
    }

    std::vector<AccountScope> choices; // by the chip

private:
    std::vector<AccountRecord> accounts_;
    AccountScope scope_ = AccountScope::all();
    ChangeSignal accountChanges_;
    ChangeSignal scopeChanges_;
};

// The factory sets up the record and the id is then given by hand, because folders, health and
// scopes refer to an account by that id.
inline AccountRecord account(std::int64_t id, std::string address, std::optional<std::string> name) {
    auto record = AccountRecord::gmail(std::move(address), 0);
    record.id = id;
    record.displayName = std::move(name);
    return record;
}

// A work account and a personal one.
inline std::vector<AccountRecord> sampleAccounts() {
    // The ids 1 and 2 are the keys of sampleFolders(), so both results can go into one
    // setLibrary() call and match up.
    return {account(1, "priya.raman@northwind.example", "Priya Raman"),
            account(2, "priya.home@example.org", "Priya & Family")};
}

class FixedSidebarSource final : public MailSidebarSource {
public:
    const std::vector<AccountRecord>& accounts() const override { return accounts_; }
    // Fixed at true, even before setLibrary() has run: an empty account list here means there are
    // no accounts, not that they are still to be read.
    bool accountsRead() const override { return true; }
    const std::map<std::int64_t, std::vector<FolderSummary>>& folders() const override { return folders_; }
    std::vector<FolderSummary> sidebarFolders(std::int64_t accountID) const override {
        const auto found = folders_.find(accountID);
        // An account without an entry gets an empty list rather than an error. The lookup uses
        // find() because operator[] would insert a key and cannot be called on a const map.
        return found == folders_.end() ? std::vector<FolderSummary>{} : found->second;
    }
    AccountHealthStatus health(std::int64_t accountID) const override {
        const auto found = health_.find(accountID);
        // A missing entry counts as not tried, so a library set without health reports that status
        // for each account.
        return found == health_.end() ? AccountHealthStatus::notTried() : found->second;
    }
    const AccountScope& accountScope() const override { return accountScope_; }
    const std::optional<MailListScope>& scope() const override { return scope_; }
    void setScope(std::optional<MailListScope> scope) override {
        // Logged ahead of the comparison in choose(), so a write of the scope already on show is
        // recorded even though it announces nothing.
        scopeWrites.push_back(scope);
        choose(scope);
    }
    ChangeSignal& libraryChanges() override { return libraryChanges_; }
    ChangeSignal& accountScopeChanges() override { return accountScopeChanges_; }
    ChangeSignal& scopeChanges() override { return scopeChanges_; }

    // Accounts, folders and health are replaced together with a single signal at the end, so a
    // listener never sees new accounts beside old folders. Leaving out the health clears the
    // earlier snapshot; it does not keep it.
    void setLibrary(std::vector<AccountRecord> accounts,
                    std::map<std::int64_t, std::vector<FolderSummary>> folders,
                    AccountHealth::Snapshot health = {}) {
        accounts_ = std::move(accounts);
        folders_ = std::move(folders);
        health_ = std::move(health);
        libraryChanges_.notify();
    }
    // Unlike choose(), this announces an equal value as well.
    void setAccountScope(AccountScope scope) {
        accountScope_ = scope;
        accountScopeChanges_.notify();
    }
    // The viewer's own change of the list on show.
    void choose(std::optional<MailListScope> scope) {
        if (scope == scope_)
            return;
        scope_ = scope;
        scopeChanges_.notify();
    }

    std::vector<std::optional<MailListScope>> scopeWrites; // by the sidebar

private:
    std::vector<AccountRecord> accounts_;
    std::map<std::int64_t, std::vector<FolderSummary>> folders_;
    AccountHealth::Snapshot health_;
    AccountScope accountScope_ = AccountScope::all();
    std::optional<MailListScope> scope_;
    ChangeSignal libraryChanges_;
    ChangeSignal accountScopeChanges_;
    ChangeSignal scopeChanges_;
};

// The folders of sampleAccounts(): the work account with nested labels, the family one with a few; ids
// are the account's times ten plus the folder's place.
inline std::map<std::int64_t, std::vector<FolderSummary>> sampleFolders() {
    // The last value in a row repeats the map key the row stands under, and the id begins with it:
    // the third folder of account 2 is 23. Change these together when adding rows. Nested labels
    // are spelled as full paths with the separator, and each parent has a row of its own.
    return {{1,
             {folder({11, "INBOX", "/", FolderRole::inbox, 12, 340, true, 1}),
              folder({12, "[Gmail]/Sent Mail", "/", FolderRole::sent, 0, 120, true, 1}),
              folder({13, "[Gmail]/Drafts", "/", FolderRole::drafts, 0, 2, true, 1}),
              folder({14, "[Gmail]/Trash", "/", FolderRole::trash, 0, 31, true, 1}),
              folder({15, "Clients", "/", std::nullopt, 3, 80, true, 1}),
              folder({16, "Clients/Northwind", "/", std::nullopt, 2, 40, true, 1}),
              folder({17, "Clients/Northwind/Invoices", "/", std::nullopt, 1, 12, true, 1}),
              folder({18, "Travel", "/", std::nullopt, 0, 9, true, 1})}},
            {2,
             {folder({21, "INBOX", "/", FolderRole::inbox, 4, 96, true, 2}),
              folder({22, "[Gmail]/Sent Mail", "/", FolderRole::sent, 0, 18, true, 2}),
              folder({23, "[Gmail]/Drafts", "/", FolderRole::drafts, -1, 1, true, 2}),
              folder({24, "Family", "/", std::nullopt, 0, 25, true, 2})}}};
}

// Rows are filled by position, so the order of the fields matters. The defaults let a row stop
// after sentAt and still mean a message that is read, not flagged and known to have no
// attachments.
struct SampleMessage {
    std::int64_t id;
    std::optional<std::string> senderName;
    std::string senderAddress;
    std::string subject;
    std::optional<std::string> preview;
    double sentAt;
    bool seen = true;
    bool flagged = false;
    std::optional<bool> attachments = false;
};

// One sample id serves as placement id, message id and uid, so samples need only differ in that
// one number.
inline MessageEntry entry(const SampleMessage& sample) {
    MessageEntry entry;
    entry.placement.id = sample.id;
    entry.placement.messageID = sample.id;
    entry.placement.uid = sample.id;
    entry.placement.isSeen = sample.seen;
    entry.placement.isFlagged = sample.flagged;
    entry.message.id = sample.id;
    entry.message.subject = sample.subject;
    entry.message.senderName = sample.senderName;
    entry.message.senderAddress = sample.senderAddress;
    entry.message.sentAt = sample.sentAt;
    entry.message.hasAttachments = sample.attachments;
    entry.message.preview = sample.preview;
    return entry;
}

// An inbox as it looks on a working morning, newest first, dated back from `now`.
inline std::vector<MessageEntry> sampleInbox(double now) {
    // Seconds, as `now` must be: the first message is dated 4 * 60 = 240 seconds back, the fourth
    // 86400 + 3600 = 90000.
    constexpr double minute = 60, hour = 3600, day = 86400;
    // Nothing sorts these rows, so a new one has to go in at its place by date. Message 104 has no
    // sender name, 105 an empty subject and 106 no preview, which makes a widget show what it does
    // for each gap.
    const std::vector<SampleMessage> samples{
        {101, "Priya Raman", "priya@northwind.example", "Re: Quarterly planning – draft agenda",
         "Sounds good. I moved the budget review to Thursday so Marco can join from Lisbon.",
         now - 4 * minute, false},
        {102, "The Weekly Atlas", "news@atlas-weekly.example", "Ten maps that explain the new rail corridor",
         "This week: the corridor in numbers, a conversation with the lead engineer and your letters.",
         now - 52 * minute, false, false, false},
        {103, "Marco Bellini", "marco@northwind.example", "Invitation: Design review @ Thu 10:00",
         "You have been invited to Design review. Join from the third floor or by video.", now - 3 * hour,
         true, true, true},
        {104, std::nullopt, "billing@cloudhost.example", "Your December invoice",
         "Invoice CH-20931 for December is attached. No action is needed.", now - day - hour, true, false,
         true},
        {105, "Hannah Ortiz", "hannah.ortiz@example.org", "", "Photos from Saturday, finally!", now - 2 * day,
         true},
        {106, "GitLab", "noreply@gitlab.example", "[tolmo] Pipeline #4811 passed", std::nullopt,
         now - 3 * day},
        {107, "Anders Lund", "anders@fjord.example", "Re: Re: Cabin in March?",
         "We can take the early ferry and be there by noon.", now - 9 * day, true, true},
    };
    std::vector<MessageEntry> list;
    for (const auto& sample : samples)
        list.push_back(entry(sample));
    return list;
}

// The sample inbox repeated to `count` messages, each its own, half an hour apart: a list as full as the
// viewer lists.
inline std::vector<MessageEntry> longInbox(double now, int count) {
    std::vector<MessageEntry> list;
    const auto samples = sampleInbox(now);
    // A count of zero or less gives an empty list.
    for (int index = 0; index < count; ++index) {
        // The samples are used in rotation: with seven of them, index 7 takes the first again.
        // `auto` makes a copy, so the changes below do not reach the sample.
        auto entry = samples[std::size_t(index) % samples.size()];
        // Placement ids run from 1 to count and tell the rows apart; the message id and uid stay
        // those of the sample.
        entry.placement.id = index + 1;
        entry.message.subject += " #" + std::to_string(index);
        // Replaces the sample's own date, which would jump back at each new round. Index 3 is 5400
        // seconds before `now`, so the list stays newest first.
        entry.message.sentAt = now - index * 1800.0;
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace tolmo::testing
