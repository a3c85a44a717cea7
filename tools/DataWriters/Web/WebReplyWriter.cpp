/*
 * Builds the reply as text lines from one description struct. BuildWebReplyLines runs keys and
 * values through Hex, times through Date and texts through FormEncode, so commas and line ends
 * inside a text can't break the layout. BuildWebReplyText then ends every line, the last included,
 * with CR LF.
 */
#include "tools/DataWriters/Web/WebReplyWriter.h"

#include <cstdio>

namespace tools {

namespace {

std::string Hex(int32_t value)
{
    char text[16];
    // Negating as unsigned keeps INT32_MIN free of signed overflow; -26 gives "-1A".
    if (value < 0)
        std::snprintf(text, sizeof text, "-%X", 0u - static_cast<uint32_t>(value));
    else
        std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(value));
    return text;
}

std::string Date(const int date[6])
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", date[0], date[1], date[2], date[3], date[4],
                  date[5]);
    return text;
}

} // namespace

std::string FormEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::vector<std::string> BuildWebReplyLines(const S_WEB_REPLY_DESC& desc)
{
    std::vector<std::string> lines;
    lines.push_back(std::to_string(desc.result) + " 1 " + Date(desc.date) + " 0 0");
    for (const auto& d : desc.dated) {
        // key, value3, -, value4, -, value2, (not kept), date, six empty fields, text[, value5]
        std::string line = Hex(d.key) + "," + Hex(d.value3) + ",," + Hex(d.value4) + ",," + Hex(d.value2) + ",0," +
                           Date(d.date) + ",,,,,,," + FormEncode(d.text);
        if (d.hasValue5)
            line += "," + Hex(d.value5);
        lines.push_back(line);
    }
    lines.emplace_back();
    for (const auto& t : desc.texts) {
        const std::string encoded = FormEncode(t.text);
        const int count = t.pieces < 1 ? 1 : t.pieces;
        // Rounding up puts the shortfall at the end: 10 encoded bytes in 3 pieces give step 4 and
        // lengths 4, 4, 2. The cut ignores %XX escapes, so the pieces must be joined before
        // decoding.
        const size_t step = (encoded.size() + static_cast<size_t>(count) - 1) / static_cast<size_t>(count);
        for (int i = 0; i < count; ++i) {
            const size_t from = step * static_cast<size_t>(i);
            // Past the end of the text the line still goes out, with an empty piece, so the count
            // stays true.
            const std::string piece = from < encoded.size() ? encoded.substr(from, step) : std::string();
            lines.push_back(Hex(t.key) + "," + Hex(count) + "," + Hex(i) + "," + piece);
        }
    }
    return lines;
}

std::string BuildWebReplyText(const S_WEB_REPLY_DESC& desc)
{
    std::string text;
    for (const auto& line : BuildWebReplyLines(desc))
        text += line + "\r\n";
    return text;
}

} // namespace tools
