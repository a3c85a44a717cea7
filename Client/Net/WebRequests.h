#pragma once
// The web requests' texts: form URL-encoding, the web authentication and notice read requests,
// and the reply of the web authentication with its dated notices and notice texts.
//
// A request carries the account and password, so it never goes into an address: the builders
// give the address (scheme, host and path only) and a separate form body that the fetcher sends
// as a POST. Plain http is used only for a loopback host (the test servers); every other host
// gets https. The host must be a bare host name or address with an optional port.
#include <cstdint>
#include <string>
#include <vector>

// One notice of the reply.
struct S_WEB_NOTICE {
    int32_t nKind = 0;         // 0 a dated notice, 1 a notice text
    int32_t nKey = 0;
    int32_t nValue2 = 0;
    int32_t anDate[6] = {};    // year, month, day, hour, minute, second
    int32_t nValue3 = 0;
    int32_t nValue5 = 0x40000000;
    std::string Text;          // the dated notice's text, decoded
    std::wstring WideText;     // the notice text, decoded from UTF-8
    int32_t nValue4 = 0;

    // How the notice's date stands to the server's date (SetWebToday): 4 no end (2999-12-31),
    // 5 no date (1900-01-01), 3 past, 1 today, 2 within the next three days, 0 later.
    int RateDate() const;
};

// Form URL-encoding: letters and digits stay, a space becomes '+', every other byte "%XX".
// 1 when the result is not empty.
int UrlEncodeForm(const std::string& text, std::string& out);
// The inverse; 0 for a bad escape or a byte of 0x80 or more, else 1 when the result is not empty.
int UrlDecodeForm(const std::string& text, std::string& out);
// "%X" of the value, "-%X" of its magnitude for a negative value.
void FormatSignedHex(int32_t value, std::string& out);

// True for a host that may be put into an address: not empty, no '/', '?', '#', '@', '\\',
// white space or control character.
bool IsAcceptableWebHost(const std::string& host);
// True for "localhost", "::1"/"[::1]" and 127.x.x.x (with an optional port).
bool IsLoopbackWebHost(const std::string& host);

// The web authentication request: the address "https://host/path" (http only for a loopback
// host with secure 0) and the body "a=<encoded body>". 1, -150 without numbers, -200 when a text
// cannot be encoded or the host or path is refused.
int BuildWebAuthRequest(std::string& url, std::string& body, const std::string& host, const std::string& path,
                        const std::string& account, const std::string& password,
                        const std::vector<int32_t>& numbers, int variant, int secure);
// The notice read request: the same with the body "read=<encoded body>"; 1, 0 without numbers,
// -200 when a text cannot be encoded or the host or path is refused.
int BuildReadRequest(std::string& url, std::string& body, const std::string& host, const std::string& path,
                     const std::string& first, const std::string& second, const std::vector<int32_t>& numbers,
                     int secure);

// The reply's bounds: lines beyond these are not taken.
constexpr int kMaxWebReplyLines = 4096;
constexpr int kMaxWebReplyLineBytes = 8192;
constexpr int kMaxWebTextPieces = 256;

// 0 on success; -150 without lines; -151 when the first line does not begin with a digit; -101
// (code 21) or -100 (other codes) for a non-zero result code, which goes to resultCode; -102 for
// a malformed first line (resultCode -1 when it ends right after the code).
int ParseWebAuthReply(const std::vector<std::string>& lines, std::vector<S_WEB_NOTICE>& dated,
                      std::vector<S_WEB_NOTICE>& texts, int variant, int32_t& resultCode);

// The server's date and time, kept for RateDate.
void SetWebToday(int year, int month, int day, int hour, int minute, int second);

// Field readers: the position after the separator, or null when the text ends at the field.
const char* ParseDecimalField(const char* text, int32_t& value, char separator);
const char* ParseHexField(const char* text, int32_t& value, char separator);
const char* ReadTextField(const char* text, std::string& out, char separator);
// Exactly 14 digits: year 4, then month, day, hour, minute and second 2 each. 1, or 0 when
// another character comes first.
int ParseDigitsDateTime(const char* text, int32_t date[6]);
