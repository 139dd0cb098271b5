#pragma once

#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/Server/MailServerValues.h"

namespace tolmo::imap {

// One LIST response as a folder. The path keeps the server's bytes, so that a name that is not UTF-8 or
// not valid modified UTF-7 still names its mailbox when sent back; only the shown name is decoded, with
// what does not decode replaced there.
ListedFolder listedFolder(const ListResponse& response);

} // namespace tolmo::imap
