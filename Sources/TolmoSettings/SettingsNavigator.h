#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoSettings/SettingsPage.h"

#include <optional>

namespace tolmo {

// The sub-page open inside the settings surface, if any; never stored. Main thread only.
class SettingsNavigator {
public:
    const std::optional<SettingsPage>& page() const { return page_; }
    void open(SettingsPage page) { set(std::move(page)); }
    void close() { set(std::nullopt); }

    // Told when the page changes; an equal page opened again tells nobody.
    ChangeSignal changed;

private:
    void set(std::optional<SettingsPage> page) {
        if (page == page_)
            return;
        page_ = std::move(page);
        changed.notify();
    }

    std::optional<SettingsPage> page_;
};

} // namespace tolmo
