/*
 * Checks how start-up settings are read from text, the registry, files, the command line and the
 * application's profile. The plain parsers are tested first on literal lines, then the registry
 * readers that feed file contents through the same kind of rules. The command line tests seal a
 * text, write it as hex and expect the parser to undo both steps with the decoder it was given.
 * Registry keys and temporary files are real, so the tests that use them clean up after
 * themselves.
 */
#include "Client/App/AppProfile.h"
#include "Client/App/BenchmarkCommandLineInfo.h"
#include "Client/Data/Formats/TableCipher.h"
#include "Client/Base/DisplaySettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

TEST(AppProfile, LoginServerValuesSplitIntoHostAndPort)
{
    // Host and port go in holding defaults, and a part that the value lacks keeps its default:
    // "example:" leaves 9070 and a blank value leaves both. Text after a second colon is ignored.
    // A colon in first place does not split, so ":7000" becomes the host as a whole.
    const struct {
        const wchar_t* value;
        const wchar_t* host;
        int port;
    } cases[] = {
        {L"example:7000", L"example", 7000}, {L"example", L"example", 9070},  {L"example:", L"example", 9070},
        {L"example:7000:x", L"example", 7000}, {L":7000", L":7000", 9070},   {L"  example  : 81 ", L"example", 81},
        {L"", L"default.host", 9070},          {L"   ", L"default.host", 9070},
    };
    for (const auto& c : cases) {
        std::wstring host = L"default.host";
        int port = kDefaultLoginPort;
        ParseLoginServer(c.value, host, port);
        EXPECT_EQ(std::wstring(c.host), host) << c.value;
        EXPECT_EQ(c.port, port) << c.value;
    }
}

TEST(AppProfile, AuthCommandIsTheLastLineThatIsNotAComment)
{
    // The blank line and the comment at the end are passed over, and the chosen line loses its
    // outer spaces.
    EXPECT_EQ(L"second", PickAuthCommandLine({L"first", L"# note", L"  second  ", L"// other", L""}));
    EXPECT_EQ(L"", PickAuthCommandLine({L"#a", L"//b", L"   "}));
}

TEST(AppProfile, ServerListLinesNeedANameAndANonzeroNumber)
{
    std::vector<S_SERVER_LIST_ENTRY> list;
    // Four of the six lines fall out: alpha has number zero, beta has no number, delta is
    // commented out and ":5" has no name.
    ParseServerListLines({L"alpha:0", L"beta", L"gamma:3", L"# delta:4", L":5", L" epsilon : 12 "}, list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(L"gamma", list[0].name);
    EXPECT_EQ(3, list[0].number);
    EXPECT_EQ(0, list[0].flag);
    EXPECT_EQ(L"epsilon", list[1].name);
    EXPECT_EQ(12, list[1].number);
}

// Writes the developer switches into the test prefix's registry and removes them again.
class SpecialSwitchesTest : public ::testing::Test {
protected:
    // Starts without the key, so values left by an aborted run cannot change the defaults under
    // test.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSpecialSwitchesKey); }
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSpecialSwitchesKey);
        if (!m_File.empty())
            DeleteFileW(m_File.c_str());
    }
    // A null sub writes to the switches key itself, otherwise to the named key below it. The write
    // also creates the key that SetUp has removed.
    void SetDword(const wchar_t* sub, const wchar_t* name, DWORD value)
    {
        std::wstring path = std::wstring(kSpecialSwitchesKey) + (sub ? std::wstring(L"\\") + sub : L"");
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_DWORD, &value, sizeof(value)));
    }
    void SetString(const wchar_t* sub, const wchar_t* name, const std::wstring& value)
    {
        std::wstring path = std::wstring(kSpecialSwitchesKey) + L"\\" + sub;
        // The size is in bytes and includes the closing zero: three characters are stored as (3 +
        // 1) * 2 = 8 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ, value.c_str(),
                                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
    }
    // Creates a temporary file and remembers its name for TearDown. Only the last name is kept, so
    // a test should call this once.
    std::wstring WriteFile(const char* text)
    {
        wchar_t dir[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, L"cal", 0, name);
        m_File = name;
        // Binary mode keeps the line ends as given, so a test can mix "\n" and "\r\n".
        FILE* f = _wfopen(name, L"wb");
        std::fputs(text, f);
        std::fclose(f);
        return m_File;
    }
    std::wstring m_File;
};

TEST_F(SpecialSwitchesTest, DwordSwitchesDefaultToOffAndNeedTheDwordType)
{
    // With no values set, the HTTP switch is off and secure requests are therefore on; setting it
    // to 1 below turns them off.
    EXPECT_EQ(1, UseSecureWebRequests());
    EXPECT_EQ(0, IsWorldRealUsersOn());
    SetDword(nullptr, L"HTTP", 1);
    // A nonzero value other than 1 must still be reported as 1.
    SetDword(nullptr, L"WorldRealUsers", 5);
    SetDword(nullptr, L"EnableLockedWorld", 0);
    EXPECT_EQ(0, UseSecureWebRequests());
    EXPECT_EQ(1, IsWorldRealUsersOn());
    EXPECT_EQ(0, IsEnableLockedWorldOn());
    const std::wstring text = L"1";
    // Four bytes hold the character and its closing zero. The text replaces the DWORD of the same
    // name, and although it reads "1" it must not switch anything on.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"EnableLockedWorld", REG_SZ, text.c_str(), 4);
    EXPECT_EQ(0, IsEnableLockedWorldOn());
}

TEST_F(SpecialSwitchesTest, AuthCommandFileFollowsEnable)
{
    std::wstring text;
    EXPECT_EQ(0, ReadAuthCommandFile(text));
    // Enable has not been written yet, and the file is read all the same: a missing Enable counts
    // as on, and only an explicit 0 turns the file off.
    SetString(L"AUTH", L"Cmd", WriteFile("first\n# c\nsecond\r\n// d\n"));
    ASSERT_EQ(1, ReadAuthCommandFile(text));
    EXPECT_EQ(L"second", text);
    SetDword(L"AUTH", L"Enable", 0);
    EXPECT_EQ(0, ReadAuthCommandFile(text));
    SetDword(L"AUTH", L"Enable", 1);
    EXPECT_EQ(1, ReadAuthCommandFile(text));
    SetString(L"AUTH", L"Cmd", L"");
    EXPECT_EQ(0, ReadAuthCommandFile(text));
}

TEST_F(SpecialSwitchesTest, ServerListFileNeedsPermissionAndAMode)
{
    std::vector<S_SERVER_LIST_ENTRY> list;
    uint32_t mode = 0;
    SetString(L"SWP", L"List", WriteFile("gamma:3\nalpha:0\n"));
    // The list file alone is not enough. The mode in Add must be present and accepted, which 2 is
    // and 3 is not, and the caller must pass true as permission.
    EXPECT_EQ(0, ReadServerListFile(true, list, mode));
    SetDword(L"SWP", L"Add", 3);
    EXPECT_EQ(0, ReadServerListFile(true, list, mode));
    SetDword(L"SWP", L"Add", 2);
    EXPECT_EQ(0, ReadServerListFile(false, list, mode));
    ASSERT_EQ(1, ReadServerListFile(true, list, mode));
    EXPECT_EQ(2u, mode);
    // The usual line rules apply to the file too, so "alpha:0" is dropped.
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(L"gamma", list[0].name);
}

// Hex digits two per byte: a stand-in for the maker's token codec.
class CHexDecoder : public IHandOverDecoder {
public:
    int DecodedSize(int textLength) override { return textLength / 2; }
    int Decode(const wchar_t* text, uint8_t* out, int size) override
    {
        // Reads two digits for each byte, so the text must hold at least 2 * size characters,
        // which DecodedSize ensures by halving the length. The third element of pair ends the
        // string for wcstoul.
        for (int i = 0; i < size; ++i) {
            wchar_t pair[3] = {text[2 * i], text[2 * i + 1], 0};
            out[i] = static_cast<uint8_t>(std::wcstoul(pair, nullptr, 16));
        }
        return size;
    }
};

// Builds what a caller would hand over: the text is sealed with the table cipher and the result
// written as hex, the form CHexDecoder reads back.
std::wstring SealedToken(const std::string& text)
{
    std::vector<uint8_t> sealed(TableCipherSealedSize(static_cast<uint32_t>(text.size())));
    TableCipherSeal(sealed.data(), reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    std::wstring hex;
    wchar_t b[4];
    for (uint8_t v : sealed) {
        // Two digits with a leading zero keep the bytes aligned: 7 becomes "07". The buffer of
        // four has room for both digits and the closing zero.
        swprintf(b, 4, L"%02X", v);
        hex += b;
    }
    return hex;
}

TEST(BenchmarkCommandLine, HandOverSwitchIsOpenedInEitherCase)
{
    CHexDecoder decoder;
    for (const wchar_t* prefix : {L"a:", L"A:"}) {
        CBenchmarkCommandLineInfo info(&decoder);
        const std::wstring param = prefix + SealedToken("user=42");
        info.ParseParam(param.c_str(), TRUE, TRUE);
        EXPECT_EQ("user=42", info.GetHandOverText()) << prefix;
        EXPECT_TRUE(info.m_strFileName.IsEmpty());
    }
}

TEST(BenchmarkCommandLine, ABrokenTokenIsIgnoredAndOtherParametersGoToTheFramework)
{
    CHexDecoder decoder;
    CBenchmarkCommandLineInfo info(&decoder);
    std::wstring token = L"a:" + SealedToken("abc");
    // Changes one hex digit behind the two-character prefix, the first digit of the second sealed
    // byte. Choosing between 0 and 1 ensures that it really differs from the digit before.
    token[4] = token[4] == L'0' ? L'1' : L'0';
    info.ParseParam(token.c_str(), TRUE, FALSE);
    EXPECT_EQ("", info.GetHandOverText());
    info.ParseParam(L"a:00", TRUE, FALSE); // shorter than a sealed form
    EXPECT_EQ("", info.GetHandOverText());
    info.ParseParam(L"a:file.txt", FALSE, TRUE); // not a switch: a file name for the framework
    EXPECT_EQ(CString(L"a:file.txt"), info.m_strFileName);
    // Without a decoder even a well-formed token yields no text.
    CBenchmarkCommandLineInfo plain;
    plain.ParseParam((L"a:" + SealedToken("x")).c_str(), TRUE, TRUE);
    EXPECT_EQ("", plain.GetHandOverText());
}

class CProfileApp : public CWinApp {
public:
    // CWinApp frees the profile name in its destructor, so it needs a heap copy made by _wcsdup.
    // With a file path there and no registry key set, the profile calls go to that ini file.
    explicit CProfileApp(const std::wstring& ini) : CWinApp(L"Calyxo") { m_pszProfileName = _wcsdup(ini.c_str()); }
};

TEST(AppProfile, DeviceRequirementIsWrittenToTheProfile)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring ini = std::wstring(dir) + L"calyxo_profile_test.ini";
    DeleteFileW(ini.c_str());
    {
        CProfileApp app(ini);
        const CDisplaySettings settings;
        settings.SaveDeviceRequirement(app, L"Window", 0, 0);
        app.WriteProfileString(L"Login", L"Server", L"login.example:7001");
        std::wstring host;
        // Starting at 0 shows that the 7001 below came from the profile and not from a preset
        // value.
        int port = 0;
        ReadLoginServer(app, L"default.host", host, port);
        EXPECT_EQ(L"login.example", host);
        EXPECT_EQ(7001, port);
    }
    wchar_t value[256] = {};
    // Reads the file through the Windows call after the application object is gone, so the text
    // checked is what was really written to it.
    GetPrivateProfileStringW(L"Window", L"DeviceRequirement", L"", value, 256, ini.c_str());
    EXPECT_STREQ(L"0,0,1,0,0,800,600,1,1024,768,0,22", value);
    DeleteFileW(ini.c_str());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
