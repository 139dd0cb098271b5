#pragma once

#include "TolmoCommon/Confirmations.h"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <set>
#include <string>

namespace tolmo {

// Unsent mail lives only in open composer windows, so quitting while one is open asks first. A composer
// counts from the moment its window is made until the window is destroyed: hidden or minimised it still
// holds its text, so it still counts. Main thread only.
class QuitQuestion {
public:
    explicit QuitQuestion(Confirmations& confirmations) : confirmations_(confirmations) {}

    // `id` is the composer's request id; a window made twice for one request counts once. `showMainWindow`
    // brings the main window forward, where the question is asked; the latest composer's is kept.
    void composerOpened(const std::string& id, std::function<void()> showMainWindow);
    void composerClosed(const std::string& id);
    bool isNeeded() const { return !openComposers_.empty(); }
    std::size_t openComposers() const { return openComposers_.size(); }

    // Shows the main window, then asks "Quit tolmo?"; true only for "Quit". Does not consult isNeeded().
    boost::asio::awaitable<bool> ask();

    static ConfirmationRequest request();
    // Answers "Quit" for the user when the question is the one on show; false when it is not.
    bool answerQuit();

private:
    Confirmations& confirmations_;
    std::set<std::string> openComposers_;
    std::function<void()> showMainWindow_;
};

} // namespace tolmo
