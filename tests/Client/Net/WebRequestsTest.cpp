// The web requests' texts: form encoding, the request builders (address and POST body), the
// authentication reply with its bounds, the field readers and the date rating.
#include "Client/Net/WebRequests.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"
#include "tools/DataWriters/Web/WebReplyWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Drops the decoder's result, so a refused text shows up only as a wrong string in the comparison.
// Calling it twice peels off two layers of encoding.
std::string Decoded(const std::string& text)
{
    std::string out;
    UrlDecodeForm(text, out);
    return out;
}

TEST(WebRequests, FormEncodingKeepsLettersAndDigitsAndEscapesTheRest)
{
    // Escaping works on single bytes with upper-case digits, so the two-byte UTF-8 letter becomes
    // two escapes. An empty text gives 0 although its output is correct.
    const struct {
        const char* pText;
        const char* pEncoded;
        int nResult;
    } cases[] = {
        {"a b/c", "a+b%2Fc", 1},
        {"A,-2", "A%2C%2D2", 1},
        {"\xC3\xA9", "%C3%A9", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(UrlEncodeForm(c.pText, out), c.nResult) << c.pText;
        EXPECT_EQ(out, c.pEncoded);
    }
}

TEST(WebRequests, FormDecodingTakesEitherCaseAndRefusesBadEscapes)
{
    const struct {
        const char* pText;
        const char* pDecoded;
        int nResult;
    } cases[] = {
        {"%4a", "J", 1}, {"%4A", "J", 1}, {"a+b%2Fc", "a b/c", 1}, {"x.y", "x.y", 1},
        {"%G1", nullptr, 0}, {"%4", nullptr, 0}, {"\x80", nullptr, 0}, {"", "", 0},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(UrlDecodeForm(c.pText, out), c.nResult) << c.pText;
        // A null pDecoded marks a refused text, whose output is left unchecked. The empty text
        // also returns 0, but its output must be empty.
        if (c.pDecoded) {
            EXPECT_EQ(out, c.pDecoded);
        }
    }
}

TEST(WebRequests, SignedHexOfNumbers)
{
    // Negative numbers are a minus sign and the magnitude, not two's complement. The magnitude of
    // INT32_MIN, 0x80000000, does not fit an int32_t, so it has to be formed as an unsigned value.
    const struct {
        int32_t nValue;
        const char* pText;
    } cases[] = {{10, "A"}, {-2, "-2"}, {0, "0"}, {INT32_MIN, "-80000000"}, {0x7FFFFFFF, "7FFFFFFF"}};
    for (const auto& c : cases) {
        std::string out;
        FormatSignedHex(c.nValue, out);
        EXPECT_EQ(out, c.pText);
    }
}

TEST(WebRequests, TheAuthenticationRequestCarriesTheAccountInTheBodyOnly)
{
    std::string url, body;
    ASSERT_EQ(BuildWebAuthRequest(url, body, "web.example", "/auth", "user 1", "pa/ss", {10, -2}, 0, 1), 1);
    EXPECT_EQ(url, "https://web.example/auth");
    EXPECT_EQ(url.find("user"), std::string::npos);
    ASSERT_EQ(body.rfind("a=", 0), 0u);
    // The body is encoded twice over the account, password and number list.
    EXPECT_EQ(Decoded(body.substr(2)), "Of Cuser+1 Ppa%2Fss TA%2C%2D2 R10000ac");
    EXPECT_EQ(Decoded(Decoded(body.substr(2))), "Of Cuser 1 Ppa/ss TA,-2 R10000ac");

    // The 1 after the number list adds the p behind "Of" and the h at the end of the last field.
    ASSERT_EQ(BuildWebAuthRequest(url, body, "web.example", "/auth", "u", "p", {1}, 1, 1), 1);
    EXPECT_EQ(Decoded(body.substr(2)), "Ofp Cu Pp T1 R10000ach");
}

TEST(WebRequests, BuilderFailures)
{
    std::string url, body;
    // An empty number list has its own code, -150, while a missing account or password gives -200.
    // BuildReadRequest reports its empty list as plain 0.
    EXPECT_EQ(BuildWebAuthRequest(url, body, "web.example", "/", "u", "p", {}, 0, 1), -150);
    EXPECT_EQ(BuildWebAuthRequest(url, body, "web.example", "/", "u", "", {1}, 0, 1), -200);
    EXPECT_EQ(BuildWebAuthRequest(url, body, "web.example", "/", "", "p", {1}, 0, 1), -200);
    EXPECT_EQ(BuildReadRequest(url, body, "web.example", "/", "u", "p", {}, 1), 0);
    ASSERT_EQ(BuildReadRequest(url, body, "web.example", "/n", "u", "p", {0x21, 0x22}, 1), 1);
    EXPECT_EQ(url, "https://web.example/n");
    // The prefix before the encoded text is five characters here, not two. The numbers 0x21 and
    // 0x22 appear in hex without a leading 0x.
    EXPECT_EQ(Decoded(Decoded(body.substr(5))), "Cu Pp M21,22");
}

TEST(WebRequests, AHostWithPathOrUserPartIsRefusedBeforeFormatting)
{
    for (const char* host : {"a/b", "a?b", "a#b", "user@a", "a b", "a\tb", ""}) {
        std::string url = "unchanged", body;
        EXPECT_EQ(BuildWebAuthRequest(url, body, host, "/", "u", "p", {1}, 0, 1), -200) << host;
        EXPECT_EQ(url, "unchanged");
    }
    std::string url, body;
    // Without its leading slash the path would run straight into the host name.
    EXPECT_EQ(BuildWebAuthRequest(url, body, "web.example", "no-slash", "u", "p", {1}, 0, 1), -200);
}

TEST(WebRequests, PlainHttpOnlyReachesALoopbackHost)
{
    const struct {
        const char* pHost;
        const char* pUrl;
    } cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"localhost", "http://localhost/"},
        {"web.example", "https://web.example/"},
        {"127.0.0.1.example", "https://127.0.0.1.example/"},
        {"128.0.0.1", "https://128.0.0.1/"},
    };
    for (const auto& c : cases) {
        std::string url, body;
        ASSERT_EQ(BuildWebAuthRequest(url, body, c.pHost, "", "u", "p", {1}, 0, 0), 1);
        EXPECT_EQ(url, c.pUrl);
    }
}

TEST(WebRequests, TheSampleReplyParsesIntoWorldsAndJoinedTexts)
{
    const auto desc = tools::MakeSampleWebReply(2026, 12, 15);
    const auto lines = tools::BuildWebReplyLines(desc);
    EXPECT_EQ(lines[0], "0 1 20261215000000 0 0");
    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 7;
    ASSERT_EQ(ParseWebAuthReply(lines, dated, texts, 0, code), 0);
    ASSERT_EQ(dated.size(), 3u);
    EXPECT_EQ(dated[0].nKey, 0x21);
    EXPECT_EQ(dated[0].nValue2, 70);
    EXPECT_EQ(dated[0].Text, "Sample world");
    EXPECT_EQ(dated[0].nValue5, 0x40000000);
    EXPECT_EQ(dated[1].nValue5, 5);
    EXPECT_EQ(dated[2].nKey, -3);
    // Ratings as in the table of the last test: 4 for a notice dated 2999-12-31, 1 for the current
    // day, 3 for a day gone by.
    EXPECT_EQ(dated[0].RateDate(), 4);
    EXPECT_EQ(dated[1].RateDate(), 1);
    EXPECT_EQ(dated[2].RateDate(), 3);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].nKind, 1);
    EXPECT_EQ(texts[1].nKey, 0x22);
    EXPECT_EQ(texts[1].WideText, L"The second world closes tonight for maintenance.");
}

TEST(WebRequests, AHandWrittenReplyReadsFieldByField)
{
    // The reply as a server writes it, one field after another.
    const std::vector<std::string> lines = {
        "0 1F 20260227101112+0900 -1 2\r",
        "-A,3,,4,,5,6,20260301000000,,,,,,,Hi+there%21,7",
        "",
        "B,2,1,world",
        "B,2,0,Hello+",
    };
    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 0;
    // The header passes with a zone after its 14 date digits and a carriage return at its end.
    // Keys are hex, so -A is -10. The empty line ends the dated notices; after it each line is
    // key, piece count, piece index and text. The pieces of key B arrive as 1, then 0, and are
    // joined by index into "Hello world".
    ASSERT_EQ(ParseWebAuthReply(lines, dated, texts, 0, code), 0);
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(dated[0].nKey, -10);
    // The fields do not follow the member numbers: 3, 4 and 5 in the line land in nValue3, nValue4
    // and nValue2.
    EXPECT_EQ(dated[0].nValue3, 3);
    EXPECT_EQ(dated[0].nValue4, 4);
    EXPECT_EQ(dated[0].nValue2, 5);
    EXPECT_EQ(dated[0].anDate[1], 3);
    EXPECT_EQ(dated[0].Text, "Hi there!");
    EXPECT_EQ(dated[0].nValue5, 7);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].WideText, L"Hello world");
}

TEST(WebRequests, ReplyFailures)
{
    const struct {
        std::vector<std::string> lines;
        int nResult;
        int32_t nCode;
    } cases[] = {
        {{}, -150, 99},
        {{"x 1"}, -151, 99},
        {{"21 "}, -101, 21},
        {{"3 1 20260101000000 0 0"}, -100, 3},
        {{"0"}, -102, -1},
        {{"0 0 20260101000000 0 0"}, -102, 99},
        {{"0 1 2026010100 0 0"}, -102, 99},
        {{"0 1 20260101000000 0"}, -102, 99},
    };
    for (const auto& c : cases) {
        std::vector<S_WEB_NOTICE> dated(1), texts(1);
        // 99 marks a code the parser never wrote. The leading number is read as decimal, so "21 "
        // yields 21. A lone "0" without a separator sets -1, whereas the later header errors leave
        // the code alone.
        int32_t code = 99;
        EXPECT_EQ(ParseWebAuthReply(c.lines, dated, texts, 0, code), c.nResult);
        EXPECT_EQ(code, c.nCode);
    }
}

TEST(WebRequests, AKeyWithAMissingPieceIsDropped)
{
    // Key 5 announces three pieces but piece 1 never comes, so the whole text is dropped instead
    // of being joined with a gap. Key 6 is complete with its single piece and is unaffected.
    const std::vector<std::string> lines = {"0 1 20260101000000 0 0", "", "5,3,0,a", "5,3,2,c", "6,1,0,x"};
    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 0;
    ASSERT_EQ(ParseWebAuthReply(lines, dated, texts, 0, code), 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].nKey, 6);
}

TEST(WebRequests, PieceCountsAndIndicesOutsideTheirRangeAreSkipped)
{
    // An unbounded count or an index past the count would size or index the piece table.
    const std::vector<std::string> lines = {
        "0 1 20260101000000 0 0", "", "5,7FFFFFFF,0,a", "6,2,5,b", "7,0,0,c", "8,-1,0,d", "9,101,0,e",
    };
    // In order: a huge count, index 5 of 2 pieces, a count of zero, a negative count, and hex 101,
    // which is 257. Such lines are skipped and the reply still parses with 0.
    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 0;
    ASSERT_EQ(ParseWebAuthReply(lines, dated, texts, 0, code), 0);
    EXPECT_TRUE(texts.empty());
}

TEST(WebRequests, RepliesLongerThanTheCapAreCut)
{
    std::vector<std::string> lines = {"0 1 20260101000000 0 0"};
    for (int i = 0; i < kMaxWebReplyLines + 10; ++i)
        lines.push_back("1,0,,0,,0,0,20260101000000,,,,,,,t");
    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 0;
    ASSERT_EQ(ParseWebAuthReply(lines, dated, texts, 0, code), 0);
    // The header uses up one line of the cap, which leaves one fewer for notices. The excess is
    // cut off without failing the reply.
    EXPECT_EQ(dated.size(), static_cast<size_t>(kMaxWebReplyLines - 1));
}

TEST(WebRequests, FieldReaders)
{
    int32_t value = 0;
    const char* text = "12,rest";
    // The readers return the position just past the separator, or null when the separator is
    // missing, as for "12" below.
    const char* next = ParseDecimalField(text, value, ',');
    EXPECT_EQ(value, 12);
    EXPECT_STREQ(next, "rest");
    EXPECT_EQ(ParseDecimalField("12", value, ','), nullptr);
    EXPECT_STREQ(ParseHexField("fF x", value, ' '), "x");
    EXPECT_EQ(value, 0xFF);

    std::string out;
    EXPECT_STREQ(ReadTextField("ab,cd", out, ','), "cd");
    EXPECT_EQ(out, "ab");
    // A line break ends the field as well: the text read so far is kept, but null says that no
    // further field follows.
    EXPECT_EQ(ReadTextField("ab\ncd", out, ','), nullptr);
    EXPECT_EQ(out, "ab");
    // A lead byte right before the terminator does not step over it.
    EXPECT_EQ(ReadTextField("a\x82", out, ','), nullptr);
    EXPECT_EQ(out, "a");
    // 0x82 is a lead byte, so the comma after it counts as its second byte and does not end the
    // field. The second comma does, leaving "y".
    EXPECT_STREQ(ReadTextField("\x82,x,y", out, ','), "y");
    EXPECT_EQ(out, "\x82,x");

    int32_t date[6] = {};
    // All 14 digits are required, and the same date with 13 is refused below. Index 0 holds the
    // year and index 5 the seconds.
    EXPECT_EQ(ParseDigitsDateTime("20240229235958", date), 1);
    EXPECT_EQ(date[0], 2024);
    EXPECT_EQ(date[5], 58);
    EXPECT_EQ(ParseDigitsDateTime("2024022923595", date), 0);
}

TEST(WebRequests, RateDateAcrossMonthAndYearEnds)
{
    // One to three days ahead rates 2, and further ahead 0. From 2024-02-27 to 03-01 is 29 - 27 +
    // 1 = 3 days, so 2; a day earlier it is 4, so 0. From 2100-02-26 it is 28 - 26 + 1 = 3, which
    // a wrongly added leap day would turn into 4.
    const struct {
        int aToday[3];
        int aNotice[3];
        int nRating;
    } cases[] = {
        {{2023, 2, 27}, {2023, 3, 1}, 2},    // 28 days in a common February
        {{2023, 2, 25}, {2023, 3, 1}, 0},
        {{2024, 2, 27}, {2024, 3, 1}, 2},    // 29 in a leap year: still within three days
        {{2024, 2, 26}, {2024, 3, 1}, 0},
        {{2100, 2, 26}, {2100, 3, 1}, 2},    // 2100 is no leap year
        {{2026, 12, 30}, {2027, 1, 2}, 2},
        {{2026, 12, 28}, {2027, 1, 1}, 0},
        {{2026, 5, 10}, {2026, 5, 13}, 2},
        {{2026, 5, 10}, {2026, 5, 14}, 0},
        {{2026, 5, 10}, {2026, 5, 10}, 1},
        {{2026, 5, 10}, {2026, 5, 9}, 3},
        {{2026, 5, 10}, {2999, 12, 31}, 4},
        {{2026, 5, 10}, {1900, 1, 1}, 5},
    };
    for (const auto& c : cases) {
        // Today is held outside the notice, so it must be set before RateDate is called for each
        // case.
        SetWebToday(c.aToday[0], c.aToday[1], c.aToday[2], 0, 0, 0);
        S_WEB_NOTICE notice;
        notice.anDate[0] = c.aNotice[0];
        notice.anDate[1] = c.aNotice[1];
        notice.anDate[2] = c.aNotice[2];
        EXPECT_EQ(notice.RateDate(), c.nRating) << c.aToday[0] << "-" << c.aToday[1] << "-" << c.aToday[2];
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
