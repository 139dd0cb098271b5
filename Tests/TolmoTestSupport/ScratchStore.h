#pragma once

// A mail store in a temporary folder with the settings beside it, as a data folder holds them. Header
// only: its includers link the store and common modules.

#include "TolmoCommon/SettingsStore.h"
#include "TolmoStore/MailStore.h"
#include "TolmoStore/MailTree.h"
#include "TolmoStore/Schema/MailDatabase.h"
#include "TolmoTestSupport/TemporaryDirectory.h"

#include <memory>

namespace tolmo::testing {

struct ScratchStore {
    TemporaryDirectory directory;
    MailTree tree{directory.path() / MailTree::rootName};
    std::unique_ptr<MailDatabase> database =
        std::make_unique<MailDatabase>(directory.path() / "mail.sqlite", tree);
    MailStore store{*database, tree};
    SettingsStore settings = SettingsStore::open(directory.path() / "defaults.json");
};

} // namespace tolmo::testing
