#pragma once

// The message the composer tests answer and forward: from Ann to the account and Bob, copied to the account
// (its name in capitals, as a sender may write it) and Carl, a reply to <plans@example.com>, with a line of
// text and a PDF menu attached.

#include <cctype>
#include <string>

namespace tolmo::testing {

inline std::string lunchMessage(const std::string& ownAddress, const std::string& messageID) {
    std::string shouted = ownAddress;
    for (auto at = shouted.begin(); at != shouted.end() && *at != '@'; ++at)
        *at = char(std::toupper(static_cast<unsigned char>(*at)));
    return "From: Ann <ann@example.com>\r\n"
           "To: " + ownAddress + ", Bob <bob@example.com>\r\n"
           "Cc: " + shouted + ", carl@example.com\r\n"
           "Subject: Lunch\r\n"
           "Date: Mon, 2 Mar 2026 09:00:00 +0000\r\n"
           "Message-ID: " + messageID + "\r\n"
           "References: <plans@example.com>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nSee you at noon.\r\n"
           "--b\r\nContent-Type: application/pdf; name=menu.pdf\r\n"
           "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           "JVBERi0xLjQK\r\n"
           "--b--\r\n";
}

} // namespace tolmo::testing
