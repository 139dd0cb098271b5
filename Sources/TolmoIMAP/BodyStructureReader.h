#pragma once

// Reads a BODYSTRUCTURE value, already parsed as a generic value, into its tree. Used only by the
// response parser.

#include "TolmoIMAP/BodyStructure.h"
#include "TolmoIMAP/WireReader.h"

#include <optional>

namespace tolmo::imap::wire {

// Multiparts nest at most this deep; a deeper structure is not well formed for this client.
constexpr std::size_t bodyStructureMaxDepth = 64;

// Reads the structure into `structure`; false, leaving it empty, when the value is not a well-formed body
// structure.
bool readBodyStructure(const ValueTree& value, BodyStructure& structure);

} // namespace tolmo::imap::wire
