/*
 * Parses an RSS update feed into releases and picks the one that is newer than the running
 * version. Reading is strict about the document, where any fault gives one and the same error, but
 * lenient about items, where an unusable one is left out. Versions stay text until they are
 * compared number by number.
 */
#include "TolmoUpdates/Appcast.h"

#include <algorithm>
#include <charconv>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <stdexcept>

namespace tolmo {

namespace {

std::runtime_error unreadable() {
    return std::runtime_error("The update feed could not be read.");
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// Joins the node's direct text and CDATA pieces and trims the ends, so a value on its own indented
// line comes out bare. Text inside nested elements is not included, and blank content gives an
// empty string.
std::string text(const xmlNode* node) {
    std::string out;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            out += reinterpret_cast<const char*>(child->content);
    auto first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

// The attribute of that local name, in whatever namespace the feed puts it.
std::string attribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* each = node->properties; each; each = each->next)
        if (xmlStrcmp(each->name, BAD_CAST name) == 0 && each->children && each->children->content)
            return reinterpret_cast<const char*>(each->children->content);
    return {};
}

AppcastRelease release(const xmlNode* item) {
    AppcastRelease found;
    std::string download;
    for (const xmlNode* child = item->children; child; child = child->next) {
        if (named(child, "version"))
            found.version = text(child);
        else if (named(child, "link"))
            found.page = text(child);
        else if (named(child, "enclosure")) {
            // A version element wins over the enclosure's attribute in either order: one read
            // earlier stops this fallback, one read later overwrites it.
            if (found.version.empty())
                found.version = attribute(child, "version");
            download = attribute(child, "url");
        }
    }
    // An item without a link points to its download instead.
    if (found.page.empty())
        found.page = download;
    return found;
}

} // namespace

std::vector<AppcastRelease> readAppcast(std::string_view xml) {
    // Refused before parsing, so no entity is ever expanded. The search covers the raw text, so
    // these words reject the feed even inside a comment or CDATA.
    if (xml.find("<!DOCTYPE") != std::string_view::npos || xml.find("<!ENTITY") != std::string_view::npos)
        throw unreadable();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA),
        &xmlFreeDoc);
    // Catches a document type that the text search did not match, for instance in a UTF-16 feed.
    if (!document || document->intSubset || document->extSubset)
        throw unreadable();
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || !named(root, "rss"))
        throw unreadable();
    std::vector<AppcastRelease> releases;
    for (const xmlNode* channel = root->children; channel; channel = channel->next)
        if (named(channel, "channel"))
            for (const xmlNode* item = channel->children; item; item = item->next)
                if (named(item, "item"))
                    if (auto found = release(item);
                        !found.version.empty() && found.page.starts_with("https://"))
                        releases.push_back(std::move(found));
    return releases;
}

// Compares dotted numbers by value, so "1.10" is above "1.9". A missing part counts as 0, which
// makes "1.2" equal to "1.2.0".
int compareVersions(std::string_view a, std::string_view b) {
    auto part = [](std::string_view& rest) {
        unsigned long value = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        rest.remove_prefix(std::size_t(end - rest.data()));
        // Anything but a dot after the digits ends the version: "2.0b3" compares like "2.0", and
        // "v2" like "0". A number too large for the type also counts as 0.
        if (!rest.empty() && rest.front() == '.')
            rest.remove_prefix(1);
        else
            rest = {};
        return value;
    };
    while (!a.empty() || !b.empty()) {
        auto left = part(a), right = part(b);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

std::optional<AppcastRelease> newerRelease(const std::vector<AppcastRelease>& releases,
                                           std::string_view current) {
    auto newest = std::max_element(releases.begin(), releases.end(), [](const auto& a, const auto& b) {
        return compareVersions(a.version, b.version) < 0;
    });
    // The end check comes first because an empty list has no element to read. An equal version is
    // not an update: with 1.9 running, a newest release of 1.9.0 gives nothing.
    if (newest == releases.end() || compareVersions(newest->version, current) <= 0)
        return std::nullopt;
    return *newest;
}

} // namespace tolmo
