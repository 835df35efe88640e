/*
 * Reads back a server's JUnit report by lines, not with an XML parser, since the server writes
 * each element on a line of its own. A "<testcase " line opens a case, and a "<failure " line
 * after it marks the latest case failed and gives its type, message and text. Attribute values and
 * failure text are unescaped with XmlUnescape.
 */
#include "app/suite/server_report.h"

#include "core/format.h"

#include <charconv>

namespace robotenv {

namespace {

// The value of attribute `key` in the element `tag`, unescaped.
std::string Attribute(std::string_view tag, std::string_view key) {
    // By appends: GCC 12 takes a literal joined to a temporary for an
    // overlapping copy.
    std::string marker = " ";
    // The leading space keeps "name" from matching inside "classname".
    marker += key;
    marker += "=\"";
    const std::size_t at = tag.find(marker);
    // A missing attribute reads as empty; one with no closing quote runs to the end of the tag.
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + marker.size();
    const std::size_t end = tag.find('"', start);
    return XmlUnescape(tag.substr(start, end == std::string_view::npos ? end : end - start));
}

} // namespace

// Unknown entities are kept as text: the '&' is copied and scanning goes on after it.
std::string XmlUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool taken = false;
        for (const auto& [entity, c] : kNamed) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                taken = true;
                break;
            }
        }
        const std::size_t semicolon = text.find(';', i);
        // Only decimal references: "&#10;" gives '\n', while "&#xA;" fails the number read and
        // stays as it is.
        if (!taken && text.substr(i, 2) == "&#" && semicolon != std::string_view::npos) {
            unsigned int code = 0;
            const char* first = text.data() + i + 2;
            const char* last = text.data() + semicolon;
            const auto [end, ec] = std::from_chars(first, last, code);
            // The server refers only to the controls it keeps: tab, LF, CR.
            if (ec == std::errc() && end == last && code < 0x80) {
                out += static_cast<char>(code);
                i = semicolon + 1;
                taken = true;
            }
        }
        if (!taken)
            out += text[i++];
    }
    return out;
}

std::vector<TestCase> ReadServerReport(std::string_view xml) {
    std::vector<TestCase> cases;
    // The server writes each element on a line of its own.
    for (std::string_view line : SplitLines(xml)) {
        // Only spaces are taken off the front, as the server indents with them.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if (line.starts_with("<testcase ")) {
            TestCase c;
            c.classname = Attribute(line, "classname");
            c.name = Attribute(line, "name");
            c.time = Attribute(line, "time");
            cases.push_back(std::move(c));
        } else if (line.starts_with("<failure ") && !cases.empty()) {
            TestCase& c = cases.back();
            c.failed = true;
            const std::size_t open = line.find('>');
            const std::size_t close = line.rfind("</failure>");
            // With no '>' the whole line is searched for the attributes.
            c.type = Attribute(line.substr(0, open), "type");
            c.message = Attribute(line.substr(0, open), "message");
            // The text is taken only when "</failure>" ends the same line after the '>'; otherwise
            // it stays empty.
            if (open != std::string_view::npos && close != std::string_view::npos && close > open)
                c.body = XmlUnescape(line.substr(open + 1, close - open - 1));
        }
    }
    return cases;
}

} // namespace robotenv
