/*
 * Builds a mail header block in which only the message number varies, so the same number gives the
 * same bytes each time. The relay lines come first, then the signature, then the fields a reader
 * would see.
 */
#include "TolmoTestSupport/RealisticHeader.h"

namespace tolmo::testing {

std::string realisticHeader(int number) {
    const std::string n = std::to_string(number);
    std::string text;
    for (int hop = 0; hop < 4; ++hop)
        text += "Received: from relay" + std::to_string(hop) + ".example.net (relay" + std::to_string(hop) +
                ".example.net [192.0.2." + std::to_string(hop + 10) +
                "])\r\n\tby mx.example.org with ESMTPS id " + n +
                "abcdef\r\n\tfor <me@x.org>; Mon, 2 Mar 2026 "
                "10:00:00 +0000\r\n";
    // The hash and the signature are runs of one letter that only give the field its length.
    text +=
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.net; s=s1;\r\n\th=from:to:subject:"
        "date:message-id; bh=" +
        std::string(44, 'b') + ";\r\n\tb=" + std::string(344, 'S') + "\r\n";
    text += "From: Ann Example <ann@example.net>\r\nTo: Me <me@x.org>, Bob <bob@example.org>\r\n"
            "Subject: Quarterly numbers, part " +
            n +
            "\r\nDate: Mon, 2 Mar 2026 10:00:00 +0000\r\n"
            "Message-ID: <" +
            n +
            ".quarterly@example.net>\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/alternative; boundary=\"b" +
            n +
            "\"\r\n"
            "List-Unsubscribe: <https://example.net/unsubscribe/" +
            std::string(64, 'u') + ">\r\n\r\n";
    return text;
}

} // namespace tolmo::testing
