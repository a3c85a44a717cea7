/*
 * Tests the application's free helper functions, each on its own and without shared fixtures.
 * Several results depend on the running system, such as the program's folder, the window classes
 * of the process and the shell's folders, so those tests compare against what the system reports
 * or skip when it reports nothing.
 */
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "Client/App/AppHelpers.h"

namespace CALYXO_TEST_FILE {

TEST(AppHelpers, RandomIntStaysWithinZeroToN)
{
    std::srand(12345);
    bool seen[10] = {};
    // Both ends are included, so RandomInt(9) has ten possible results. With 2000 draws each must
    // turn up, which catches a range that stops at 8.
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(RandomInt(0), 0);
        const int32_t v = RandomInt(9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen[v] = true;
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(AppHelpers, ProgramPathsJoinFolderAndFileName)
{
    std::wstring folder, path;
    GetProgramFolder(folder);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    BuildProgramPath(L"0001.tbl", path, L"Data");
    EXPECT_EQ(path, folder + L"Data\\0001.tbl");
    // A subfolder that already ends in a backslash must not produce a double one.
    BuildProgramPath(L"0001.tbl", path, L"Data\\");
    EXPECT_EQ(path, folder + L"Data\\0001.tbl");
    BuildProgramPath(L"0001.tbl", path);
    EXPECT_EQ(path, folder + L"0001.tbl");
}

TEST(AppHelpers, RegisteringAnExistingClassSucceedsWithoutRegisteringAgain)
{
    const wchar_t* name = L"Calyxo Helper Test Class";
    ASSERT_TRUE(RegisterWindowClassIfAbsent(name, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(RegisterWindowClassIfAbsent(name, CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr));
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc));
    EXPECT_EQ(wc.style, 0u); // the first registration stands
    // Frees the name, so that the test also works when repeated in one process.
    UnregisterClassW(name, GetModuleHandleW(nullptr));
}

TEST(AppHelpers, RunProgramOnAMissingProgramReturnsZero)
{
    EXPECT_EQ(RunProgram(L"C:\\calyxo-no-such-folder\\missing.exe", nullptr, false), 0);
    EXPECT_EQ(RunProgram(nullptr, nullptr, false), 0);
}

TEST(AppHelpers, FindObjectAnswersNullForAnAbsentKey)
{
    int a = 1;
    std::map<uint32_t, int*> map = {{7u, &a}};
    EXPECT_EQ(FindObject(map, 7u), &a);
    EXPECT_EQ(FindObject(map, 8u), nullptr);
}

TEST(AppHelpers, CodeTextSIsTrueOnlyForAMadeCodeBeginningWithS)
{
    // A made code holds a letter from bit 26 up, a letter pair in bits 16 to 25 and four digits
    // below. For codes beginning with S the letter runs from 32 (A) to 57 (Z), the pair from 0 to
    // 675 (26 * 26 - 1) and the digits to 9999. SABB0042 is thus letter 32, pair 1 * 26 + 1 = 27
    // and digits 42.
    const struct Case {
        const char* name;
        uint32_t code;
        bool expected;
    } cases[] = {
        {"S range, made (SABB0042)", (32u << 26) | (27u << 16) | 42u, true},
        {"S range, last letter pair (SZ..)", (57u << 26) | (675u << 16) | 9999u, true},
        {"another letter (BBBC1234)", 67110000u + 1234u, false},
        {"high range letter (JBBC2345)", (21u << 26) | 12345u, false},
        {"S written but digits out of range", (32u << 26) | (27u << 16) | 10000u, false},
        {"S written but letter pair out of range", (32u << 26) | (676u << 16), false},
        {"no code (small number)", 5u, false},
        {"no code (gap between ranges)", 31u << 26, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCodeTextS(c.code), c.expected) << c.name;
}

TEST(AppHelpers, PersonalFolderEndsWithTheMakersFolder)
{
    std::wstring path = L"unchanged";
    GetPersonalFolder(path, false);
    // The marker text survives only if the call wrote nothing, which tells a missing folder from a
    // wrong one.
    if (path == L"unchanged")
        GTEST_SKIP() << "the shell reports no documents folder in this prefix";
    EXPECT_NE(path.find(L"\\Wemi\\"), std::wstring::npos);
}

}  // namespace CALYXO_TEST_FILE
