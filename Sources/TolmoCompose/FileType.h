#pragma once

#include "TolmoShared/Bytes.h"

#include <string>

namespace tolmo::FileType {

// The MIME type of a file's contents as the system's magic database reads them; "application/octet-stream"
// when it knows none. Safe on any thread.
std::string mimeType(ByteView contents);

} // namespace tolmo::FileType
