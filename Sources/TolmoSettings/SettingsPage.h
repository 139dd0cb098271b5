#pragma once

#include "TolmoCommon/SettingsSection.h"

#include <string>

namespace tolmo {

// A sub-page inside a section; its title becomes the header's title while it is open.
struct SettingsPage {
    SettingsSection section;
    std::string title;

    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

} // namespace tolmo
