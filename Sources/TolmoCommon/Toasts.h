#pragma once

#include "TolmoCommon/ChangeSignal.h"
#include "TolmoPlatform/Clock.h"
#include "TolmoPlatform/Task.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolmo {

struct Toast {
    // Fades by itself, and may offer one action (such as undo).
    struct Result {
        std::optional<std::string> actionLabel;
        bool operator==(const Result&) const = default;
    };
    // Stays while a piece of work goes on.
    struct Running {
        bool operator==(const Running&) const = default;
    };
    using Kind = std::variant<Result, Running>;

    int id = 0;
    std::string message;
    Kind kind;

    bool isRunning() const { return std::holds_alternative<Running>(kind); }
    bool operator==(const Toast&) const = default;
};

struct ToastAction {
    std::string label;
    std::function<void()> run; // on the main thread
};

// The short notices at the bottom of the main window: what is shown (`current()`), the running toasts
// behind it, and the fade of a result toast. Lives on the main thread: every member is called there, and
// `main` (the main thread's executor) runs its fades. Make it with std::make_shared.
class Toasts : public std::enable_shared_from_this<Toasts> {
public:
    static constexpr std::chrono::milliseconds lifetime{1700};

    // Ends one running toast. Harmless once ended, and after the toasts are gone.
    class BusyHandle {
    public:
        int id() const { return id_; }
        void end() const;

    private:
        friend class Toasts;
        BusyHandle(int id, std::weak_ptr<Toasts> toasts) : id_(id), toasts_(std::move(toasts)) {}
        int id_;
        std::weak_ptr<Toasts> toasts_;
    };

    Toasts(Clock& clock, boost::asio::any_io_executor main) : clock_(clock), main_(std::move(main)) {}
    ~Toasts();
    Toasts(const Toasts&) = delete;
    Toasts& operator=(const Toasts&) = delete;

    const std::optional<Toast>& current() const { return current_; }
    // Notified whenever current() changes.
    ChangeSignal& changes() { return changes_; }

    // A result toast in place of whatever shows, a running toast included; it fades after `lifetime`.
    void show(const std::string& message, std::optional<ToastAction> action = std::nullopt);
    // A running toast, shown until it ends or a result toast covers it.
    BusyHandle busy(const std::string& message);
    // Runs the shown toast's action once; the toast stays, without its action, until it fades.
    void press(int id);
    // Fades the shown result toast at once. A running toast can't be dismissed.
    void dismiss(int id);

private:
    struct Running {
        int id;
        std::string message;
    };

    void setCurrent(std::optional<Toast> toast);
    void cancelFade();
    void fadeResult();
    void end(int id);
    std::optional<Toast> latestRunning() const;

    Clock& clock_;
    boost::asio::any_io_executor main_;
    std::optional<Toast> current_;
    std::vector<Running> running_;
    std::optional<ToastAction> action_;
    std::optional<Task<void>> fading_;
    int nextNumber_ = 0;
    ChangeSignal changes_;
};

} // namespace tolmo
