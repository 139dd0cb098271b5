#include "MailTreeFixture.h"
#include "TolmoStore/TreeChanges.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

using namespace tolmo::testing;

// A name removed after the commit and made again before it keeps its new file; one made and then asked to go
// goes, and nothing goes before the commit.
TEST(TreeChangesTest, ANameMadeAgainAfterItsRemovalWasAskedIsKept) {
    MailTreeFixture fixture;
    const auto remade = fixture.root / "remade.eml";
    const auto replaced = fixture.root / "replaced.eml";
    writeFile(remade, "old");
    writeFile(replaced, "new");
    TreeChanges changes(FileCalls::system());
    changes.removeAfterCommit(remade);
    writeFile(remade, "new");
    changes.created(remade);
    changes.created(replaced);
    changes.removeAfterCommit(replaced);
    changes.flush();
    EXPECT_TRUE(std::filesystem::exists(replaced)) << "removed before the commit";

    changes.finish();

    EXPECT_EQ(contents(remade), "new");
    EXPECT_FALSE(std::filesystem::exists(replaced));
}

} // namespace
} // namespace tolmo
