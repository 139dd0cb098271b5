#pragma once

#include "TolmoCommon/SettingsStore.h"
#include "TolmoSettings/Views/SettingsCardPage.h"

namespace tolmo {

class StoredStepPicker;

// The Sync page: how often mail is fetched ("mail.sync.interval") and how many months stay on disk whole
// ("mail.cache.months").
class SyncSection : public SettingsCardPage {
public:
    explicit SyncSection(SettingsStore settings, QWidget* parent = nullptr);

    StoredStepPicker& interval() const { return *interval_; }
    StoredStepPicker& depth() const { return *depth_; }

private:
    StoredStepPicker* interval_;
    StoredStepPicker* depth_;
};

} // namespace tolmo
