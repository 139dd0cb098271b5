// The window a run shows when it cannot open its data: a migration that failed and put the database back.

#include "Surfaces.h"
#include "TolmoShell/Views/FailureWindow.h"

namespace tolmo::screenshots {
namespace {

const Surface failureWindow{"app-failure-window", [] {
                                auto window = std::make_unique<FailureWindow>(QStringLiteral(
                                    "The mail database could not be brought up to date: the update to "
                                    "version 14 failed (database or disk is full). It was put back as it "
                                    "was; a copy is at /home/ann/.local/share/app.tolmo.client/"
                                    "mail.sqlite.before-14."));
                                window->resize(FailureWindow::minimumContent);
                                return window;
                            }};

} // namespace
} // namespace tolmo::screenshots
