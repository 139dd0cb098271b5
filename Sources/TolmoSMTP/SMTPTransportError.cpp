/*
 * Builds the errors a mail connection can end with: each factory pairs one kind with a user-facing
 * sentence, and only `failed` takes its sentence from the caller.
 */
#include "TolmoSMTP/SMTPTransportError.h"

#include "TolmoSMTP/TimeBound.h"

namespace tolmo {

SMTPTransportError SMTPTransportError::failed(const std::string& description) {
    return SMTPTransportError(Kind::failed, description);
}

SMTPTransportError SMTPTransportError::closed() {
    return SMTPTransportError(Kind::closed, "The mail server closed the connection.");
}

SMTPTransportError SMTPTransportError::timedOut() {
    // The number comes from the shared bound, so the sentence follows it: 120 gives "within 120
    // seconds."
    return SMTPTransportError(Kind::timedOut, "The mail server did not answer within " +
                                                  std::to_string(smtpTimeBound.count()) + " seconds.");
}

SMTPTransportError SMTPTransportError::replyTooLong() {
    return SMTPTransportError(Kind::replyTooLong,
                              "The mail server sent a reply longer than the client accepts.");
}

} // namespace tolmo
