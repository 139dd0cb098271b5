#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoPlatform/Task.h"
#include "TolmoUpdates/UpdateChecker.h"

#include <boost/asio/any_io_executor.hpp>
#include <memory>
#include <optional>
#include <string>

namespace tolmo {

// The update check behind "Check for Updates…" and "app.check". Lives on the main thread (`main` runs its
// checks); made with std::make_shared. A build without a feed has no checker and never checks.
class UpdateController : public std::enable_shared_from_this<UpdateController> {
public:
    // The feed this build was given, none when it was built without one.
    static std::optional<std::string> configuredFeed();

    UpdateController(boost::asio::any_io_executor main, std::optional<UpdateChecker> checker);

    // After launch; once.
    void start();
    bool started() const { return started_; }
    bool canCheckForUpdates() const { return canCheck_; }
    // Why a check cannot begin now; none when it can.
    std::optional<std::string> unavailableReason() const;
    // Starts a check when one can begin; its outcome replaces the last one.
    void checkForUpdates();
    const std::optional<UpdateCheckOutcome>& outcome() const { return outcome_; }

    // Told after any of the state above changed.
    ChangeSignal changed;

    static constexpr const char* noChecks = "This build does not check for updates.";
    static constexpr const char* checkUnderWay = "A check is already under way.";

private:
    void setCanCheck(bool canCheck);

    boost::asio::any_io_executor main_;
    std::optional<UpdateChecker> checker_;
    bool started_ = false;
    bool canCheck_ = false;
    std::optional<UpdateCheckOutcome> outcome_;
};

} // namespace tolmo
