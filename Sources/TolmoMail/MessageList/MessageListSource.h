#pragma once

// What the message list reads of the mail viewer, and the one field it writes: the viewer itself in the
// window (ViewerListSource), a fixed list in the widget tests and the pictures.

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoStore/MessageEntry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tolmo {

class MailViewer;

class MessageListSource {
public:
    virtual ~MessageListSource() = default;

    // A list is chosen (a folder, or a role across the accounts).
    virtual bool hasScope() const = 0;
    virtual const std::vector<MessageEntry>& messages() const = 0;
    virtual std::optional<std::int64_t> selectedMessageID() const = 0;
    virtual void setSelectedMessageID(std::optional<std::int64_t> id) = 0;

    // Each told on the main thread after its field changed.
    virtual ChangeSignal& scopeChanges() = 0;
    virtual ChangeSignal& messageChanges() = 0;
    virtual ChangeSignal& selectionChanges() = 0;
};

class ViewerListSource final : public MessageListSource {
public:
    explicit ViewerListSource(MailViewer& viewer) : viewer_(viewer) {}

    bool hasScope() const override;
    const std::vector<MessageEntry>& messages() const override;
    std::optional<std::int64_t> selectedMessageID() const override;
    void setSelectedMessageID(std::optional<std::int64_t> id) override;
    ChangeSignal& scopeChanges() override;
    ChangeSignal& messageChanges() override;
    ChangeSignal& selectionChanges() override;

private:
    MailViewer& viewer_;
};

} // namespace tolmo
