/*
 * Runs the add-account flow as coroutines on the main executor and publishes where it stands
 * through step_ and unopenedAddress_, with a notification after each real change. The coroutines
 * hold the model weakly and what they work with by value, so a closed sheet frees the model at
 * once while the work can still end properly. A sign-in passes through the browser, then the
 * store, and only then sets its final step. Failures are kept as exception pointers and turned
 * into sentences at the end.
 */
#include "TolmoAccounts/AddAccountModel.h"

#include "TolmoPlatform/Cancellation.h"
#include "TolmoStore/AccountRecord.h"

#include <boost/asio/post.hpp>

namespace tolmo {

namespace asio = boost::asio;

namespace {

// The error's own sentence; for a file system failure, the system's reason without the call and path.
std::string description(const std::exception_ptr& error) {
    // Rethrowing is how the pointer's type is found. filesystem_error derives from std::exception,
    // so its handler must come first, or the call and path would show.
    try {
        std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& failure) {
        return failure.code().message() + ".";
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

} // namespace

// Starts nothing: weak_from_this() yields an empty pointer until a shared_ptr owns the model, so
// the first work waits for appear().
AddAccountModel::AddAccountModel(asio::any_io_executor main, std::shared_ptr<GoogleAccess> google,
                                 MailStore store, OpenBrowser openBrowser, Now now)
    : main_(std::move(main)), google_(std::move(google)), store_(std::move(store)),
      openBrowser_(std::move(openBrowser)), now_(std::move(now)) {}

// The cancelled coroutine finds its weak pointer expired and leaves the model alone, but can still
// forget a token whose account was not stored.
AddAccountModel::~AddAccountModel() {
    if (signInTask_)
        signInTask_->cancel();
}

// Steps compare by kind and text: a second file refused for another reason notifies, the same
// reason again does not. The value is stored before the notification, since listeners read it
// back.
void AddAccountModel::setStep(Step step) {
    if (step == step_)
        return;
    step_ = std::move(step);
    changed.notify();
}

void AddAccountModel::setUnopenedAddress(std::optional<std::string> address) {
    if (address == unopenedAddress_)
        return;
    unopenedAddress_ = std::move(address);
    changed.notify();
}

void AddAccountModel::appear() {
    Task<void>::start(main_, [weak = weak_from_this(), google = google_]() -> asio::awaitable<void> {
        bool installed = co_await google->hasClient();
        auto self = weak.lock();
        if (!self)
            co_return;
        // The check tells where the sheet starts; it never undoes a sign-in begun or ended meanwhile, nor
        // a refused file's reason.
        const auto kind = self->step_.kind;
        // With needsClientFile showing a reason and no client installed, the step stays as it is;
        // with one installed it moves to readyToSignIn.
        if (kind == Step::Kind::checking || kind == Step::Kind::readyToSignIn ||
            (kind == Step::Kind::needsClientFile && installed))
            self->setStep(installed ? Step::readyToSignIn() : Step::needsClientFile());
    });
}

void AddAccountModel::chooseClientFile(std::filesystem::path file) {
    Task<void>::start(
        main_,
        [weak = weak_from_this(), google = google_, file = std::move(file)]() -> asio::awaitable<void> {
            // Success is assumed, and each handler below replaces it with the reason for the
            // refusal.
            Step next = Step::readyToSignIn();
            try {
                co_await google->install(file);
            } catch (const ClientReadError& error) {
                // A file that would send the secret elsewhere says where; any other is not a client file.
                next = Step::needsClientFile(error.kind() == ClientReadError::Kind::foreignEndpoint
                                                 ? std::string(error.what())
                                                 : std::string(notADesktopClient));
            } catch (...) {
                next = Step::needsClientFile("Could not use this file: " +
                                             description(std::current_exception()));
            }
            if (auto self = weak.lock())
                self->setStep(std::move(next));
        });
}

void AddAccountModel::signIn() {
    setStep(Step::signingIn());
    setUnopenedAddress(std::nullopt);
    // The body is the task's own coroutine, its values captured: the task keeps it alive to its end.
    signInTask_ = Task<void>::start(
        main_,
        [weak = weak_from_this(), google = google_, store = store_, openBrowser = openBrowser_, now = now_,
         main = main_]() -> asio::awaitable<void> {
            std::optional<std::string> address;
            // Kept for later because a handler may not contain co_await, and forgetting the token
            // has to be awaited.
            std::exception_ptr failure;
            try {
                // Named, not temporaries of the co_await: GCC 12 destroys those twice.
                GoogleSignIn::OpenBrowser open = [weak, main, openBrowser](const std::string& page) {
                    if (openBrowser(page))
                        return;
                    // The opener may run on any thread, while the model belongs to the main one,
                    // so the address is posted there instead of being set here.
                    asio::post(main, [weak, page] {
                        if (auto self = weak.lock())
                            self->setUnopenedAddress(page);
                    });
                };
                // The address is set only once Google's part has succeeded. A failure with an
                // address therefore came after it, and one without came from the sign-in itself.
                address = co_await google->signIn(std::move(open));
                auto createdAt = std::chrono::duration<double>(now().time_since_epoch()).count();
                AccountRecord account = AccountRecord::gmail(*address, createdAt);
                co_await store.addAccount(std::move(account));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && address) {
                // The account was not stored: its refresh token would otherwise stay in the keyring, unused.
                try {
                    // An error here is dropped, so that the user is told of the first failure and
                    // not of the clean-up.
                    co_await google->forget(*address);
                } catch (const std::exception&) {
                }
            }
            if (auto self = weak.lock()) {
                // Cleared however the sign-in ended, so no address to copy outlives the sign-in
                // that waited for it.
                self->setUnopenedAddress(std::nullopt);
                if (!failure)
                    self->setStep(Step::added(*address));
                else if (isCancellation(failure))
                    self->setStep(Step::readyToSignIn());
                else
                    self->setStep(Step::failed(message(failure)));
            }
        });
}

// Only asks the task to stop. The step remains signingIn until the coroutine has unwound and sets
// readyToSignIn itself; dropping the handle here does not end that work.
void AddAccountModel::cancel() {
    if (signInTask_)
        signInTask_->cancel();
    signInTask_.reset();
}

// Kinds without a sentence of their own leave their handler without returning and reach the
// general sentence at the end, as do errors of other types.
std::string AddAccountModel::message(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SignInError& signIn) {
        if (signIn.kind() == SignInError::Kind::stateMismatch)
            return "The answer from the browser did not belong to this sign-in. Try again.";
        if (signIn.kind() == SignInError::Kind::declined)
            return "Google did not grant access. Try again and allow access to mail.";
    } catch (const ExchangeError& exchange) {
        if (exchange.kind() == ExchangeError::Kind::failed)
            return "Google refused the sign-in: " + exchange.message();
    } catch (...) {
    }
    return "The sign-in did not finish: " + description(error);
}

} // namespace tolmo
