#pragma once

#include "TolmoAccounts/AddAccountStep.h"
#include "TolmoCommon/ChangeSignal.h"
#include "TolmoGoogle/GoogleAccess.h"
#include "TolmoPlatform/Task.h"
#include "TolmoStore/MailStore.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolmo {

// The add-account sheet's flow: install the user's Google desktop client file, sign in through the
// browser, store a Gmail account for the signed-in address. One model per showing of the sheet; it lives on
// the main thread (`main` runs its work) and is made with std::make_shared. When the model goes (the sheet
// closed, or a new sheet replaced it) a sign-in still under way is cancelled, which closes its listener.
class AddAccountModel : public std::enable_shared_from_this<AddAccountModel> {
public:
    using Step = AddAccountStep;
    // Opens the sign-in address in the user's browser; false when no browser could be started. Called
    // from any thread.
    using OpenBrowser = std::function<bool(const std::string& address)>;
    using Now = std::function<std::chrono::system_clock::time_point()>;

    AddAccountModel(boost::asio::any_io_executor main, std::shared_ptr<GoogleAccess> google, MailStore store,
                    OpenBrowser openBrowser, Now now);
    ~AddAccountModel();
    AddAccountModel(const AddAccountModel&) = delete;
    AddAccountModel& operator=(const AddAccountModel&) = delete;

    const Step& step() const { return step_; }
    // The sign-in address while the browser could not be opened for it, for the user to copy; none
    // otherwise. The sign-in still waits (up to its time limit) for an answer from a browser opened by hand.
    const std::optional<std::string>& unopenedAddress() const { return unopenedAddress_; }
    // Called after `step` or `unopenedAddress` changed.
    ChangeSignal changed;

    // Each starts its work on the main thread and returns at once.
    void appear();
    void chooseClientFile(std::filesystem::path file);
    void signIn();
    // Cancels the sign-in under way, if any; its step follows when the sign-in has ended.
    void cancel();

    // The sentence shown for a failed sign-in.
    static std::string message(std::exception_ptr error);

    static constexpr const char* notADesktopClient =
        "This file is not a Google Desktop OAuth client. Download it again from the Google Cloud console.";

private:
    void setStep(Step step);
    void setUnopenedAddress(std::optional<std::string> address);
    static boost::asio::awaitable<void> runSignIn(std::weak_ptr<AddAccountModel> weak,
                                                  std::shared_ptr<GoogleAccess> google, MailStore store,
                                                  OpenBrowser openBrowser, Now now,
                                                  boost::asio::any_io_executor main);

    boost::asio::any_io_executor main_;
    std::shared_ptr<GoogleAccess> google_;
    MailStore store_;
    OpenBrowser openBrowser_;
    Now now_;
    Step step_ = Step::checking();
    std::optional<std::string> unopenedAddress_;
    std::optional<Task<void>> signInTask_;
};

} // namespace tolmo
