// Any bytes from the update feed either read as releases or fail with the feed's one sentence, and every
// release read is offered only with an https page.
#include "TolmoUpdates/Appcast.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    try {
        auto releases = tolmo::readAppcast(xml);
        for (const auto& release : releases)
            if (!release.page.starts_with("https://") || release.version.empty())
                std::abort();
        if (auto newer = tolmo::newerRelease(releases, "1.0");
            newer && tolmo::compareVersions(newer->version, "1.0") <= 0)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
