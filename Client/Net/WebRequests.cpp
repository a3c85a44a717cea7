/*
 * Builds the addresses and form bodies that carry credentials, and turns the authentication reply
 * into dated notices and assembled texts. On the way out, account, password and numbers are each
 * form-encoded, joined with the tags of one layout and encoded again as a whole. On the way in,
 * the first line must pass before the rest is read: dated notices, an empty line, then text
 * pieces. The date of that first line goes into one file-wide record, so RateDate depends on an
 * earlier parse or SetWebToday call.
 */
#include "Client/Net/WebRequests.h"

#include "Client/Net/SecretText.h"
#include "Shared/UString/UStringConvert.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct S_WEB_TODAY {
    int32_t nYear = 1900;
    int32_t nMonth = 1;
    int32_t nDay = 1;
};
S_WEB_TODAY s_Today;

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Lead bytes of the double-byte code page the texts may carry.
bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// [-]hex digits filling the whole field.
bool ParseSignedHex(const std::string& field, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= field.size() || field.size() - i > 8)
        return false;
    uint32_t magnitude = 0;
    for (; i < field.size(); ++i) {
        const int d = HexDigit(static_cast<unsigned char>(field[i]));
        if (d < 0)
            return false;
        magnitude = (magnitude << 4) | static_cast<uint32_t>(d);
    }
    // Negating as unsigned keeps "-80000000" defined: 0 - 0x80000000 is 0x80000000 again, the
    // smallest int32_t. Eight digits without a sign may also turn negative: "FFFFFFFF" gives -1.
    value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
    return true;
}

std::vector<std::string> SplitFields(const std::string& line, char separator)
{
    // Starting with one field keeps empty ones in place: "a,,b" gives three fields and an empty
    // line gives one empty field, so positions stay fixed and fields[0] exists.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string TrimLineEnd(const std::string& line)
{
    std::string out = line.size() > static_cast<size_t>(kMaxWebReplyLineBytes)
                          ? line.substr(0, static_cast<size_t>(kMaxWebReplyLineBytes))
                          : line;
    // A bare "\r\n" must become empty here, because an empty line separates the two sections of
    // the reply.
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n'))
        out.pop_back();
    return out;
}

bool IsAcceptablePath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c <= ' ' || c == 0x7F || c == '@' || c == '\\' || c == '#')
            return false;
    return true;
}

int BuildAddress(std::string& url, const std::string& host, const std::string& path, int secure)
{
    const std::string object = path.empty() ? "/" : path;
    if (!IsAcceptableWebHost(host) || !IsAcceptablePath(object))
        return 0;
    // Plain http only ever goes to this machine.
    const bool plain = secure == 0 && IsLoopbackWebHost(host);
    url = (plain ? "http://" : "https://") + host + object;
    return 1;
}

int EncodeNumbers(const std::vector<int32_t>& numbers, std::string& out)
{
    // {10, -1, 255} becomes "A,-1,FF" and then "A%2C%2D1%2CFF". An empty vector yields 0, as
    // UrlEncodeForm reports an empty result that way.
    std::string list;
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::string hex;
        FormatSignedHex(numbers[i], hex);
        list += (i ? "," : "") + hex;
    }
    return UrlEncodeForm(list, out);
}

// The first line: code, a non-zero hex value, the date with an optional zone, two or three
// [-]hex values. 0 when it holds all of them.
int ParseFirstLine(const std::string& line, int variant, int32_t& resultCode)
{
    // Each reader hands its end position to the next, so the steps follow the order of the fields:
    // "0 1A 20240130120000+0100 5 6" passes when variant is 0, while a non-zero variant needs a
    // third value at the end. On success resultCode keeps the caller's value.
    const char* p = line.c_str();
    int32_t code = 0;
    p = ParseDecimalField(p, code, ' ');
    if (!p) {
        resultCode = -1;
        return -102;
    }
    if (code != 0) {
        resultCode = code;
        return code == 21 ? -101 : -100;
    }
    int32_t value = 0;
    p = ParseHexField(p, value, ' ');
    // ParseHexField gives 0 when it finds no digit, so the zero test also catches a missing field.
    if (!p || value == 0)
        return -102;
    int32_t date[6] = {};
    if (!ParseDigitsDateTime(p, date))
        return -102;
    SetWebToday(date[0], date[1], date[2], date[3], date[4], date[5]);
    p += 14;
    if (*p == '+' || *p == '-') {
        while (*p && *p != ' ')
            ++p;
    }
    if (*p != ' ')
        return -102;
    ++p;
    const std::vector<std::string> rest = SplitFields(p, ' ');
    const size_t needed = variant ? 3 : 2;
    if (rest.size() < needed)
        return -102;
    for (size_t i = 0; i < needed; ++i) {
        int32_t ignored = 0;
        if (!ParseSignedHex(rest[i], ignored))
            return -102;
    }
    return 0;
}

bool ParseDatedNotice(const std::string& line, int variant, S_WEB_NOTICE& notice)
{
    // Fields are taken by position, and those not read here may hold anything. On failure the
    // notice may be half filled, so the caller must discard it.
    const std::vector<std::string> f = SplitFields(line, ',');
    if (f.size() < 15)
        return false;
    int32_t ignored = 0;
    if (!ParseSignedHex(f[0], notice.nKey) || !ParseSignedHex(f[1], notice.nValue3) ||
        !ParseSignedHex(f[3], notice.nValue4) || !ParseSignedHex(f[5], notice.nValue2) ||
        !ParseSignedHex(f[6], ignored))
        return false;
    if (f[7].size() != 14 || !ParseDigitsDateTime(f[7].c_str(), notice.anDate))
        return false;
    // UrlDecodeForm returns 0 for an empty result, so an empty text skips the decoding; otherwise
    // it would drop the whole notice.
    if (!f[14].empty() && !UrlDecodeForm(f[14], notice.Text))
        return false;
    notice.nKind = 0;
    notice.nValue5 = 0x40000000;
    if (f.size() > 15 && !f[15].empty() && !ParseSignedHex(f[15], notice.nValue5))
        return false;
    if (variant && (f.size() < 18 || !ParseSignedHex(f[17], ignored)))
        return false;
    return true;
}

// How a request that carries the account lays out its body: field + the form encoding of
// head, account, " P", password, numbers tag, numbers and tail.
struct S_CREDENTIAL_FORM {
    const char* pszField;
    const char* pszHead;
    const char* pszNumbersTag;
    const char* pszTail;
};
constexpr S_CREDENTIAL_FORM kAuthForm = {"a=", "Of C", " T", " R10000ac"};
constexpr S_CREDENTIAL_FORM kAuthFormVariant = {"a=", "Ofp C", " T", " R10000ach"};
constexpr S_CREDENTIAL_FORM kReadForm = {"read=", "C", " M", ""};

// The address and the body of the form. Every text that holds the account or the password is
// made at its full size and zeroed before it is let go; the body is the caller's to wipe (the
// fetch that sends it does), and is filled only when the request can be built. 1, or -200 when a
// text cannot be encoded or the host or path is refused.
int BuildCredentialRequest(std::string& url, std::string& body, const std::string& host, const std::string& path,
                           const S_CREDENTIAL_FORM& form, const std::string& account, const std::string& password,
                           const std::vector<int32_t>& numbers, int secure)
{
    // Form encoding writes at most three characters per byte.
    CSecretText c(3 * account.size()), p(3 * password.size());
    // Each part is encoded on its own first, so a space inside it becomes '+' and cannot be taken
    // for a space of the tags. With kReadForm, "ab", "x y" and {10} give "Cab Px+y MA", and the
    // body is "read=Cab+Px%2By+MA". An empty account or password ends here with -200.
    std::string n;
    if (!UrlEncodeForm(account, c.Get()) || !UrlEncodeForm(password, p.Get()) || !EncodeNumbers(numbers, n))
        return -200;
    // The 2 is the length of " P". The sum must match the pieces appended below: a string that
    // outgrew its buffer would move and leave an unwiped copy behind.
    CSecretText plain(std::strlen(form.pszHead) + c.Get().size() + 2 + p.Get().size() + std::strlen(form.pszNumbersTag) +
                      n.size() + std::strlen(form.pszTail));
    plain.Get().append(form.pszHead).append(c.Get()).append(" P").append(p.Get());
    plain.Get().append(form.pszNumbersTag).append(n).append(form.pszTail);
    CSecretText encoded(3 * plain.Get().size());
    // The result needs no test: each layout has a non-empty head, so the plain text is not empty.
    UrlEncodeForm(plain.Get(), encoded.Get());
    if (!BuildAddress(url, host, path, secure))
        return -200;
    CSecretText::Wipe(body);
    body.reserve(std::strlen(form.pszField) + encoded.Get().size());
    body.append(form.pszField).append(encoded.Get());
    return 1;
}

} // namespace

int S_WEB_NOTICE::RateDate() const
{
    const int32_t y = anDate[0], m = anDate[1], d = anDate[2];
    if (y == 2999 && m == 12 && d == 31)
        return 4;
    if (y == 1900 && m == 1 && d == 1)
        return 5;
    const S_WEB_TODAY& t = s_Today;
    // Year, month and day packed into one number sort like the dates: 2024-01-30 becomes 20240130.
    const int64_t noticeKey = static_cast<int64_t>(y) * 10000 + m * 100 + d;
    const int64_t todayKey = static_cast<int64_t>(t.nYear) * 10000 + t.nMonth * 100 + t.nDay;
    if (noticeKey < todayKey)
        return 3;
    if (noticeKey == todayKey)
        return 1;
    // Days are counted within the month, into the next month or from December into January; a date
    // further off keeps -1 and rates 0. From 2024-01-30 to 2024-02-02 it is 31 - 30 + 2 = 3, still
    // rated 2, while 2024-02-03 gives 4 and rates 0.
    int32_t days = -1;
    if (y == t.nYear && m == t.nMonth)
        days = d - t.nDay;
    else if (y == t.nYear && m == t.nMonth + 1)
        days = DaysInMonth(t.nYear, t.nMonth) - t.nDay + d;
    else if (y == t.nYear + 1 && t.nMonth == 12 && m == 1)
        days = 31 - t.nDay + d;
    return days >= 1 && days <= 3 ? 2 : 0;
}

int UrlEncodeForm(const std::string& text, std::string& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.clear();
    for (unsigned char c : text) {
        if (IsAsciiAlnum(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out.empty() ? 0 : 1;
}

int UrlDecodeForm(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return 0;
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A position past the end counts as a bad digit, so a text cut after "%" or "%4"
            // fails. "a+b%21" gives "a b!".
            const int hi = i + 1 < text.size() ? HexDigit(static_cast<unsigned char>(text[i + 1])) : -1;
            const int lo = i + 2 < text.size() ? HexDigit(static_cast<unsigned char>(text[i + 2])) : -1;
            if (hi < 0 || lo < 0)
                return 0;
            out += static_cast<char>((hi << 4) | lo);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out.empty() ? 0 : 1;
}

void FormatSignedHex(int32_t value, std::string& out)
{
    char text[16];
    // The magnitude is taken in unsigned arithmetic because -2147483648 has no positive int32_t;
    // it prints as "-80000000", which ParseSignedHex reads back.
    if (value < 0)
        std::snprintf(text, sizeof text, "-%X", 0u - static_cast<uint32_t>(value));
    else
        std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(value));
    out = text;
}

bool IsAcceptableWebHost(const std::string& host)
{
    if (host.empty())
        return false;
    for (unsigned char c : host)
        if (c <= ' ' || c == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
            return false;
    return true;
}

bool IsLoopbackWebHost(const std::string& host)
{
    std::string name = host;
    if (name.rfind("[::1]", 0) == 0)
        return name.size() == 5 || name[5] == ':';
    // Must come before the cut at the first colon, which would leave an empty name.
    if (name == "::1")
        return true;
    const size_t colon = name.find(':');
    if (colon != std::string::npos)
        name = name.substr(0, colon);
    if (name == "localhost")
        return true;
    // The prefix alone is not enough, as a name such as "127.example" also begins this way; the
    // loop below demands a full dotted address.
    if (name.rfind("127.", 0) != 0)
        return false;
    // Four decimal parts, each 0..255.
    int parts = 0;
    int digits = 0;
    int value = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (digits == 0 || value > 255)
                return false;
            ++parts;
            digits = value = 0;
        } else if (name[i] >= '0' && name[i] <= '9' && digits < 3) {
            value = value * 10 + (name[i] - '0');
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4;
}

int BuildWebAuthRequest(std::string& url, std::string& body, const std::string& host, const std::string& path,
                        const std::string& account, const std::string& password,
                        const std::vector<int32_t>& numbers, int variant, int secure)
{
    if (numbers.empty())
        return -150;
    return BuildCredentialRequest(url, body, host, path, variant ? kAuthFormVariant : kAuthForm, account, password,
                                  numbers, secure);
}

int BuildReadRequest(std::string& url, std::string& body, const std::string& host, const std::string& path,
                     const std::string& first, const std::string& second, const std::vector<int32_t>& numbers,
                     int secure)
{
    if (numbers.empty())
        return 0;
    return BuildCredentialRequest(url, body, host, path, kReadForm, first, second, numbers, secure);
}

void SetWebToday(int year, int month, int day, int, int, int)
{
    s_Today.nYear = year;
    s_Today.nMonth = month;
    s_Today.nDay = day;
}

const char* ParseDecimalField(const char* text, int32_t& value, char separator)
{
    int64_t v = 0;
    while (*text >= '0' && *text <= '9') {
        // At the limit v stops growing while the digits are still consumed, so the returned
        // position stays right. The last step needs 64 bits: 500000000 followed by a 0 gives
        // 5000000000, clamped to 2147483647.
        if (v < 0x7FFFFFFF)
            v = v * 10 + (*text - '0');
        ++text;
    }
    value = static_cast<int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
    if (*text == '\0')
        return nullptr;
    return *text == separator ? text + 1 : text;
}

const char* ParseHexField(const char* text, int32_t& value, char separator)
{
    uint32_t v = 0;
    int d;
    while ((d = HexDigit(static_cast<unsigned char>(*text))) >= 0) {
        // There is no digit limit: beyond eight digits the upper ones are shifted out and the last
        // eight remain.
        v = (v << 4) | static_cast<uint32_t>(d);
        ++text;
    }
    value = static_cast<int32_t>(v);
    if (*text == '\0')
        return nullptr;
    return *text == separator ? text + 1 : text;
}

const char* ReadTextField(const char* text, std::string& out, char separator)
{
    out.clear();
    while (*text && *text != separator && *text != '\n') {
        // A double-byte pair is copied whole, but a lead byte before the terminator stops here.
        if (IsLeadByte(static_cast<unsigned char>(*text))) {
            if (text[1] == '\0')
                return nullptr;
            // The second byte is not compared with the separator, so a pair such as 0x81 0x7C
            // stays whole when the separator is '|'.
            out += text[0];
            out += text[1];
            text += 2;
            continue;
        }
        out += *text++;
    }
    // The '\0' test keeps a zero separator from stepping past the terminator. When null is
    // returned, out still holds the text read so far.
    if (*text == separator && separator != '\0')
        return text + 1;
    return nullptr;
}

int ParseDigitsDateTime(const char* text, int32_t date[6])
{
    static const int kWidths[6] = {4, 2, 2, 2, 2, 2};
    int32_t values[6] = {};
    for (int part = 0; part < 6; ++part) {
        for (int i = 0; i < kWidths[part]; ++i) {
            if (*text < '0' || *text > '9')
                return 0;
            values[part] = values[part] * 10 + (*text++ - '0');
        }
    }
    // Copied at the end so that a failed parse leaves date as it was. "20240130120000" gives
    // {2024, 1, 30, 12, 0, 0}.
    for (int part = 0; part < 6; ++part)
        date[part] = values[part];
    return 1;
}

int ParseWebAuthReply(const std::vector<std::string>& lines, std::vector<S_WEB_NOTICE>& dated,
                      std::vector<S_WEB_NOTICE>& texts, int variant, int32_t& resultCode)
{
    if (lines.empty())
        return -150;
    const std::string first = TrimLineEnd(lines[0]);
    // ParseDecimalField yields 0 when it finds no digit, and 0 is the success code, so a line
    // without a leading digit must be stopped here.
    if (first.empty() || first[0] < '0' || first[0] > '9')
        return -151;
    const int code = ParseFirstLine(first, variant, resultCode);
    if (code != 0)
        return code;

    const size_t count = lines.size() < static_cast<size_t>(kMaxWebReplyLines) ? lines.size()
                                                                               : static_cast<size_t>(kMaxWebReplyLines);
    // Results gather in local lists and are swapped in at the end, so the error returns above
    // leave dated and texts untouched.
    std::vector<S_WEB_NOTICE> newDated;
    size_t i = 1;
    for (; i < count; ++i) {
        const std::string line = TrimLineEnd(lines[i]);
        if (line.empty())
            break;
        S_WEB_NOTICE notice;
        if (ParseDatedNotice(line, variant, notice))
            newDated.push_back(notice);
    }

    // Pieces by key: the first piece of a key fixes its count.
    struct S_PIECES {
        int32_t nCount = 0;
        std::vector<std::string> Texts;
        std::vector<bool> Seen;
    };
    std::vector<int32_t> order;
    std::map<int32_t, S_PIECES> pieces;
    // Steps over the empty line. When the first loop ran to count instead, i is already past the
    // end and no pieces are read.
    for (++i; i < count; ++i) {
        const std::vector<std::string> f = SplitFields(TrimLineEnd(lines[i]), ',');
        int32_t key = 0, pieceCount = 0, index = 0;
        if (f.size() < 4 || !ParseSignedHex(f[0], key) || !ParseSignedHex(f[1], pieceCount) ||
            !ParseSignedHex(f[2], index))
            continue;
        if (pieceCount < 1 || pieceCount > kMaxWebTextPieces || index < 0 || index >= pieceCount)
            continue;
        auto found = pieces.find(key);
        if (found == pieces.end()) {
            S_PIECES p;
            p.nCount = pieceCount;
            p.Texts.resize(static_cast<size_t>(pieceCount));
            p.Seen.resize(static_cast<size_t>(pieceCount), false);
            found = pieces.emplace(key, std::move(p)).first;
            // The map sorts by key, so the order of first appearance is kept separately.
            order.push_back(key);
        }
        S_PIECES& p = found->second;
        // A piece with another count or a repeated index is dropped, and the first one stands. The
        // equal count also keeps index inside both vectors.
        if (p.nCount != pieceCount || p.Seen[static_cast<size_t>(index)])
            continue;
        p.Seen[static_cast<size_t>(index)] = true;
        p.Texts[static_cast<size_t>(index)] = f[3];
    }

    std::vector<S_WEB_NOTICE> newTexts;
    for (int32_t key : order) {
        const S_PIECES& p = pieces[key];
        std::string joined;
        bool complete = true;
        // Pieces may arrive in any order: "5,2,1,lo" and "5,2,0,hel" give "hello" for key 5.
        // Decoding waits for the joined text because an escape may be split between pieces, as in
        // "%4" and "1".
        for (size_t n = 0; n < p.Texts.size(); ++n) {
            complete = complete && p.Seen[n];
            joined += p.Texts[n];
        }
        std::string decoded;
        if (!complete || !UrlDecodeForm(joined, decoded))
            continue;
        // UTF-16 needs at most one unit per UTF-8 byte, and the extra element keeps a terminator
        // for the assignment from wide.data().
        std::vector<wchar_t> wide(decoded.size() + 1, L'\0');
        Utf8ToUtf16(wide.data(), static_cast<int>(wide.size()), decoded.c_str(), static_cast<int>(decoded.size()));
        S_WEB_NOTICE notice;
        notice.nKind = 1;
        notice.nKey = key;
        notice.WideText = wide.data();
        newTexts.push_back(notice);
    }
    dated.swap(newDated);
    texts.swap(newTexts);
    return 0;
}
