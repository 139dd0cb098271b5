#pragma once

#include "TolmoCommon/Confirmations.h"
#include "TolmoCommon/SettingsStore.h"

#include <boost/asio/awaitable.hpp>

namespace tolmo {

// Whether a delete may go ahead: at once when the user turned the question off ("mail.delete.confirm"),
// else when the user answers "Delete". Ticking "Always delete without asking" with that answer turns the
// question off; with any other answer nothing is stored.
class DeleteQuestion {
public:
    DeleteQuestion(Confirmations& confirmations, SettingsStore settings)
        : confirmations_(confirmations), settings_(std::move(settings)) {}

    static ConfirmationRequest request();

    // Whether a delete asks now; when it does not, it is approved.
    bool asks() const;
    // Asks, on the main thread; true for "Delete".
    boost::asio::awaitable<bool> approves() const;

private:
    Confirmations& confirmations_;
    SettingsStore settings_;
};

} // namespace tolmo
