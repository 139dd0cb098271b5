/*
 * Turns an exception from a task operation into one sentence for the user, testing its type from
 * specific cases down to a general fallback.
 */
#include "TolmoTasks/TaskFailure.h"

#include "TolmoGoogle/GoogleErrors.h"
#include "TolmoPlatform/HTTPTransportError.h"
#include "TolmoTasks/TaskSync.h"

namespace tolmo::TaskFailure {

std::string message(const std::exception& error, const std::string& action) {
    // A refusal names its own action, so the `action` argument is ignored here.
    if (const auto* refusal = dynamic_cast<const TaskRefusal*>(&error))
        return refusal->action() + " did not go through; the list is back as it was.";
    // The two sign-in errors say themselves what to do.
    if (dynamic_cast<const TokenError*>(&error) || dynamic_cast<const AccessError*>(&error))
        return error.what();
    // With `action` "Adding the task", a `notConnected` error gives "Adding the task: no internet
    // connection."
    if (const auto* transport = dynamic_cast<const HTTPTransportError*>(&error))
        return action + (transport->kind() == HTTPTransportError::Kind::notConnected
                             ? ": no internet connection."
                             : ": Google could not be reached.");
    if (dynamic_cast<const TasksError*>(&error))
        return action + ": Google refused the request.";
    // Whatever matched no type above is reported as a local storage failure.
    return action + ": the tasks on this computer could not be updated.";
}

} // namespace tolmo::TaskFailure
