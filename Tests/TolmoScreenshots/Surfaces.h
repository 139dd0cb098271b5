#pragma once

// The pictures scripts/screenshots renders: each surface is a real widget built over fixed sample data,
// drawn offscreen in light and dark at 1x and 2x. A module adds its surfaces in a file of its own in this
// folder, each declared once at namespace scope:
//     const tolmo::screenshots::Surface messageList{"mail-message-list", [] { return ...widget...; }};

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolmo::screenshots {

class Surface {
public:
    using Ready = std::function<bool(const QWidget&)>;

    // `name` names the files: NAME-light@1x.png and so on. `make` runs with the appearance's palette
    // already applied to the application, once per picture. `ready`, for a surface that draws
    // asynchronously (a web page), tells when the shown widget may be drawn.
    Surface(std::string name, std::function<std::unique_ptr<QWidget>()> make, Ready ready = {});

    const std::string& name() const { return name_; }
    std::unique_ptr<QWidget> make() const { return make_(); }
    bool ready(const QWidget& made) const { return !ready_ || ready_(made); }

    // Every surface declared, in no particular order.
    static const std::vector<const Surface*>& all();

private:
    std::string name_;
    std::function<std::unique_ptr<QWidget>()> make_;
    Ready ready_;
};

} // namespace tolmo::screenshots
