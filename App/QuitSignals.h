#pragma once

// SIGTERM, SIGINT and SIGHUP as quit requests on the main loop. They are held back from the first
// instruction on (threads made later inherit that), so one that arrives during start-up waits and is
// answered by the loop instead of ending the process uncleanly. Once delivered, a handler writes each one
// into a socket pair, and the loop reads it there: the handler does nothing a signal may not.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace tolmo {

class QuitSignals : public QObject {
public:
    QuitSignals();
    // Held back again: one arriving during the teardown after the loop waits for nobody.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // From now on `quit` runs on the Qt loop at each one; one that came during start-up arrives now. Once.
    void deliverTo(std::function<void()> quit);

private:
    void readPending();

    sigset_t signals_;
    sigset_t previous_;
    int ends_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> quit_;
};

} // namespace tolmo
