// The account data: the account resource's texts and bounds, the profile value name, the
// confirmation rules, the secure endpoint's text and the wide id code.
#include "Client/GameState/AccountData.h"
#include "Client/GameState/SecureEndpoint.h"
#include "Client/Net/IdCode.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// The unpacked resource: text, terminator, count n, then n units each XOR (n + i).
Bytes Resource(const std::string& text, const std::u16string& display)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    const uint32_t n = static_cast<uint32_t>(display.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    for (uint32_t i = 0; i < n; ++i) {
        // For "Hi" n is 2, so 'H' (0x48) is stored as 0x48 ^ 2 = 0x4A and 'i' (0x69) as 0x69 ^ 3 =
        // 0x6A. The low byte goes first, as it does in the count.
        const uint16_t unit = static_cast<uint16_t>(display[i] ^ static_cast<uint16_t>(n + i));
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

// An in-memory profile. Values are kept under section and name joined by a bar, so the size of the
// map tells a test whether anything was stored; known and flag set the answers about the account
// state.
class CFakeProfile : public IAccountProfile
{
public:
    int ReadProfileInt(const std::string& section, const std::string& name, int fallback) override
    {
        auto it = values.find(section + "|" + name);
        return it == values.end() ? fallback : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& name, int value) override
    {
        values[section + "|" + name] = value;
    }
    bool HasAccountState() override { return known; }
    bool IsAccountFlagSet() override { return flag; }

    std::map<std::string, int> values;
    bool known = true;
    bool flag = false;
};

} // namespace

TEST(AccountData, ReadsTheAccountTextAndUnscramblesTheDisplayText)
{
    CAccountData data;
    const Bytes bytes = Resource("SAMPLE", u"Hi there");
    // The last two arguments do not come from the resource: they are the account id and the key
    // value, which later form the profile value name.
    ASSERT_EQ(data.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "abc", 255), 1);
    EXPECT_EQ(data.GetAccountText(), "SAMPLE");
    EXPECT_EQ(data.GetDisplayText(), L"Hi there");
    EXPECT_EQ(data.GetAccountId(), "abc");
    EXPECT_EQ(data.GetKeyValue(), 255);
    EXPECT_FALSE(data.IsNone());
}

TEST(AccountData, ResourceBoundsAreKept)
{
    struct Case { const char* name; Bytes bytes; int result; };
    Bytes countPastEnd = Resource("A", u"xy");
    // The count still says two units, or 4 bytes, but only 3 remain.
    countPastEnd.pop_back();   // the last unit is cut short
    Bytes hugeCount = Resource("A", u"");
    // The text "A" and its terminator take bytes 0 and 1, so the count is in bytes 2 to 5 and
    // becomes 0x7FFFFFFF. Twice that plus the 6 bytes before the units wraps to 4 in 32 bits, so a
    // bounds check on such a sum would accept it.
    hugeCount[2] = 0xFF;
    hugeCount[3] = 0xFF;
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0x7F;
    const Case cases[] = {
        {"display count 0", Resource("A", u""), 1},
        {"no terminator", Bytes{'A', 'B'}, 0},
        {"count cut short", Bytes{'A', 0, 1, 0}, 0},
        {"units past the end", countPastEnd, 0},
        {"count far past the end", hugeCount, 0},
    };
    for (const Case& c : cases) {
        CAccountData data;
        EXPECT_EQ(data.LoadFromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "id", 1), c.result)
            << c.name;
        // A refused resource must leave no partial display text behind, so this holds for the
        // failing cases as well as for count 0.
        EXPECT_TRUE(data.GetDisplayText().empty()) << c.name;
    }
}

TEST(AccountData, ValueNameIsSha1OfTheZeroFilledBlock)
{
    CAccountData data;
    const Bytes bytes = Resource("SAMPLE", u"");
    data.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "abc", 255);
    // The hash covers all 1024 bytes including the zeros after the text; hashing the text alone
    // would give another name, and stored confirmations would not be found.
    std::vector<unsigned char> block(1024, 0);
    // The account id comes first, then the key value 255 as zero-padded lower-case hex.
    const std::string text = "abc0000000ff";
    std::copy(text.begin(), text.end(), block.begin());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_TRUE(EVP_Digest(block.data(), block.size(), digest, &length, EVP_sha1(), nullptr));
    char hex[41] = {};
    for (unsigned int i = 0; i < length; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    std::string name;
    data.GetProfileValueName(name);
    EXPECT_EQ(name, hex);
    // The section is built from the account text of the resource, while the value name depends on
    // the id and the key.
    EXPECT_EQ(data.GetProfileSection(), "Login\\SAMPLE");
}

TEST(AccountData, LongAccountIdStaysInsideTheHashedBlock)
{
    CAccountData data;
    const Bytes bytes = Resource("SAMPLE", u"");
    // The id alone is longer than the 1024-byte block. The name must still be a full digest of 40
    // hex digits.
    const std::string longId(2000, 'q');
    data.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), longId.c_str(), 1);
    std::string name;
    data.GetProfileValueName(name);
    EXPECT_EQ(name.size(), 40u);
}

TEST(AccountData, ConfirmationIsStoredOnlyForAKnownUnflaggedAccountOtherThanNone)
{
    struct Case { const char* text; bool known; bool flag; int stored; };
    const Case cases[] = {
        {"SAMPLE", true, false, 1},
        {"NONE", true, false, 0},
        {"SAMPLE", false, false, 0},
        {"SAMPLE", true, true, 0},
    };
    for (const Case& c : cases) {
        // The profile is declared before the account data, so it is destroyed after the object
        // that points to it.
        CFakeProfile profile;
        profile.known = c.known;
        profile.flag = c.flag;
        CAccountData data;
        data.SetProfile(&profile);
        const Bytes bytes = Resource(c.text, u"");
        data.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "abc", 255);
        EXPECT_EQ(data.IsNone(), std::string(c.text) == "NONE");
        data.StoreConfirmation();
        EXPECT_EQ(profile.values.size(), static_cast<size_t>(c.stored)) << c.text;
        // The switches are put back to the permissive state before the question, so the answer
        // reflects what was stored and not the condition that prevented storing.
        profile.flag = false;
        profile.known = true;
        EXPECT_EQ(data.IsConfirmed(), c.stored) << c.text;
    }
}

TEST(SecureEndpoint, ReadsHostAndPortFromTheText)
{
    struct Case { const char* text; const char* host; const char* port; };
    // Outer blanks are dropped and anything after a second colon is ignored. A port that is not
    // wholly a number, or is out of range such as 0 or 70000, is left empty while the host is
    // kept. With nothing before the colon the whole text counts as the host.
    const Case cases[] = {
        {"host:7000", "host", "7000"},
        {"  host:7000:x ", "host", "7000"},
        {"host::x", "host", ""},
        {":7000", ":7000", ""},
        {"host:70000", "host", ""},
        {"host:0", "host", ""},
        {"host:-5", "host", ""},
        {"host:12ab", "host", ""},
        {"host", "host", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        CSecureEndpoint e;
        // An earlier host and port are set first, so a case that expects an empty port fails if
        // the old "1" survives.
        e.SetFromText("old:1");
        e.SetFromText(c.text);
        EXPECT_EQ(e.GetHost(), c.host) << c.text;
        EXPECT_EQ(e.GetPort(), c.port) << c.text;
    }
}

TEST(IdCodeWide, WritesTheCodeAsUtf16AlsoForIdsWithoutOne)
{
    // Eight characters and the terminator.
    wchar_t out[9];
    EXPECT_EQ(FormatIdCodeWide(67108864u, out), 1);
    EXPECT_EQ(std::wstring(out), L"BBBB8864");
    EXPECT_EQ(FormatIdCodeWide(100u, out), 0);   // nothing written
    // The buffer still held the code of the call before, so the empty string shows that a failed
    // call does not leave the old code readable.
    EXPECT_EQ(std::wstring(out), L"");
    EXPECT_EQ(FormatIdCodeWide(67108864u, nullptr), 0);
}

}  // namespace CALYXO_TEST_FILE
