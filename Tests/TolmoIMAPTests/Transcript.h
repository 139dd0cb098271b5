#pragma once

// Helpers that let the tests read as the conversation: server lines in, responses described in one line
// each, so that a test shows the bytes and what the codec made of them.

#include "TolmoIMAP/ClientCodec.h"
#include "TolmoIMAP/Response.h"
#include "TolmoIMAP/ResponseParser.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tolmo::imap::test {

// The lines, each ended with CR LF.
std::string lines(std::initializer_list<std::string_view> lines);

// "C: A1 LOGIN ..." style rendering of a wire form: pieces joined, "<wait>" where the client must wait for
// the server's go-ahead.
std::string rendered(const WireForm& form);

std::string describe(const Response& response);
std::string describe(const BodyStructure& structure);

// One description per response, consecutive section chunks joined into one "BYTES" entry, so that every
// split of the input describes the same.
std::vector<std::string> described(const std::vector<Response>& responses);

std::vector<std::string> parsedWhole(std::string_view bytes, ParserLimits limits = {});
std::vector<std::string> parsedByteByByte(std::string_view bytes, ParserLimits limits = {});
std::vector<std::string> parsedSplitAt(std::string_view bytes, std::size_t split, ParserLimits limits = {});

// Fails the test unless one byte at a time and every split into two reads give what one read gives.
void expectSameForEverySplit(std::string_view bytes, ParserLimits limits = {});

} // namespace tolmo::imap::test
