/*
 * Turns the controller's change signals into toasts. The signal carries no detail, so
 * controllerChanged() reads the controller's state afresh and compares it with what it remembered.
 * Only the step from checking to not checking shows the stored outcome.
 */
#include "TolmoUpdates/UpdateAnnouncer.h"

namespace tolmo {

std::string UpdateAnnouncer::available(const std::string& version) {
    return "tolmo " + version + " is available.";
}

UpdateAnnouncer::UpdateAnnouncer(UpdateController& controller, std::shared_ptr<Toasts> toasts,
                                 OpenPage openPage)
    : controller_(controller), toasts_(std::move(toasts)), openPage_(std::move(openPage)),
      subscription_(controller.changed.subscribe([this] { controllerChanged(); })) {}

void UpdateAnnouncer::controllerChanged() {
    // A check runs while a started controller cannot begin another; its end is the way back.
    const bool checking = controller_.started() && !controller_.canCheckForUpdates();
    // Without a checker a started controller can never check, so checking stays true and nothing
    // is announced.
    const bool ended = checking_ && !checking;
    checking_ = checking;
    const auto& outcome = controller_.outcome();
    if (!ended || !outcome)
        return;
    switch (outcome->kind) {
    case UpdateCheckOutcome::Kind::upToDate:
        toasts_->show(upToDate);
        break;
    case UpdateCheckOutcome::Kind::newer:
        // The action holds copies and a weak pointer: it works after the announcer is gone or the
        // outcome replaced, and does not keep the toasts alive.
        toasts_->show(available(outcome->release->version),
                      ToastAction{download, [toasts = std::weak_ptr<Toasts>(toasts_), open = openPage_,
                                             page = outcome->release->page] {
                                      if (!open(page))
                                          if (auto shown = toasts.lock())
                                              shown->show(pageNotOpened);
                                  }});
        break;
    case UpdateCheckOutcome::Kind::failed:
        toasts_->show(outcome->sentence);
        break;
    }
}

} // namespace tolmo
