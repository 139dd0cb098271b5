#pragma once

#include "TolmoCommon/SettingsStore.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <cctype>
#include <string>

namespace tolmo::testing {

// A settings file of its own in a scratch folder, empty at first.
struct ScratchSettings {
    TemporaryDirectory folder;
    SettingsStore settings = SettingsStore::open(folder.path() / "defaults.json");
};

// A table row's name as a test name: its words joined by underscores.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const {
        std::string name = info.param.name;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace tolmo::testing
