/*
 * Keeps the address of each constructed Surface in one shared list, which all() hands out.
 */
#include "Surfaces.h"

namespace tolmo::screenshots {
namespace {

std::vector<const Surface*>& registry() {
    // Built on first use, so surfaces in other files can register before main.
    static std::vector<const Surface*> surfaces;
    return surfaces;
}

} // namespace

Surface::Surface(std::string name, std::function<std::unique_ptr<QWidget>()> make, Ready ready)
    : name_(std::move(name)), make_(std::move(make)), ready_(std::move(ready)) {
    registry().push_back(this);
}

const std::vector<const Surface*>& Surface::all() {
    return registry();
}

} // namespace tolmo::screenshots
