#pragma once
// The web authentication reply as text lines: the first line (result code, a hex value, the
// server's 14-digit date and two hex values), the dated notices (comma-separated fields, the text
// form-encoded), an empty line, then the notice texts in pieces (key, count, index, text).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_WEB_DATED_DESC {
    int32_t key = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int date[6] = {};          // year, month, day, hour, minute, second
    std::string text;          // plain; the writer form-encodes it
    bool hasValue5 = false;
    int32_t value5 = 0;
};

struct S_WEB_TEXT_DESC {
    int32_t key = 0;
    std::string text;          // plain UTF-8; the writer form-encodes it
    int pieces = 1;            // split into this many pieces of near-equal length
};

struct S_WEB_REPLY_DESC {
    int32_t result = 0;
    int date[6] = {};
    std::vector<S_WEB_DATED_DESC> dated;
    std::vector<S_WEB_TEXT_DESC> texts;
};

// Form URL-encoding as the web server writes it: letters and digits stay, space is '+', every
// other byte %XX.
std::string FormEncode(const std::string& text);
std::vector<std::string> BuildWebReplyLines(const S_WEB_REPLY_DESC& desc);
// The lines joined with CR LF, as a server sends them.
std::string BuildWebReplyText(const S_WEB_REPLY_DESC& desc);

} // namespace tools
