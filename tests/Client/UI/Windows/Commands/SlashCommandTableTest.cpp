// The slash-command table as constant data, and the blank test of names.
#include "Client/UI/Windows/Commands/SlashCommandTable.h"
#include "Client/UI/Windows/Commands/WideSpace.h"

#include "Client/Base/TaskAddresses.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

namespace CALYXO_TEST_FILE {

TEST(SlashCommandTable, HoldsTheRowsInTableOrder)
{
    // An ASSERT rather than an EXPECT: the highest row read below is 87, so with a shorter table
    // the loop would index past its end.
    ASSERT_EQ(88u, kSlashCommandCount);
    const struct {
        size_t index;
        const wchar_t* word;
        int32_t args, classCode, targetId, command, flags, textId;
    } rows[] = {
        {0, L"follow", 1, kTaskClassPanel, 0x30002, 0x50046, 0x202, 166},
        {29, L"inventory", 2, kTaskClassPanel, 0x3002F, 0x50013, 0x10101, 186},
        {33, L"name", 0, kTaskClassGraphics, 0x7, 0x16, 0x1, 174},
        {35, L"ping", 0, kTaskClassRequestRouter, 0x0, 0x5813, 0x1, 203},
        {50, L"ignore", 1, kTaskClassWindowController, 0x50009, 0x60003, 0x202, 228},
        {84, L"PCVendorSelf", 1, kTaskClassPanel, 0x30000, 0x50072, 0x1, 384},
        {85, L"Tutotrial", 1, kTaskClassPanel, 0x30000, 0x50077, 0x101, 414},
        {86, L"setnotifyfocus", 2, kTaskClassPanel, 0x30000, 0x50079, 0x10103, -1},
        {87, L"debug", 1, kTaskClassRequestRouter, 0x0, 0x100C, 0x201, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const S_SLASH_COMMAND& c = g_aSlashCommands[r.index];
        // Wrapping one side in std::wstring makes this compare the characters; two plain pointers
        // would compare addresses.
        EXPECT_EQ(std::wstring(r.word), c.word);
        EXPECT_EQ(r.args, c.argCount);
        EXPECT_EQ(r.classCode, c.classCode);
        EXPECT_EQ(r.targetId, c.targetId);
        EXPECT_EQ(r.command, c.command);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.textId, c.textId);
        EXPECT_EQ(0, c.reserved);
    }
}

TEST(SlashCommandTable, WordsAreUniqueAndLowerCaseExceptThreeAndOnlyTheLastTwoLackAText)
{
    std::set<std::wstring> words;
    const std::set<std::wstring> mixedCase = {L"PCVendorSelf", L"Tutotrial", L"setnotifyfocus"};
    for (size_t i = 0; i < kSlashCommandCount; ++i) {
        const S_SLASH_COMMAND& c = g_aSlashCommands[i];
        SCOPED_TRACE(i);
        // insert() returns false in second when the word is already in the set, so a duplicate is
        // reported at its later row.
        EXPECT_TRUE(words.insert(c.word).second);
        EXPECT_GE(c.argCount, 0);
        EXPECT_LE(c.argCount, 2);
        // The equality works both ways: rows 86 and 87 must hold -1, and a -1 in rows 0 to 85
        // fails as well.
        EXPECT_EQ(i >= 86, c.textId == -1);
        bool lower = true;
        for (const wchar_t* p = c.word; *p != 0; ++p)
            lower = lower && !(*p >= L'A' && *p <= L'Z');
        if (mixedCase.count(c.word) == 0) {
            EXPECT_TRUE(lower);
        }
    }
}

TEST(SlashCommandTable, TrailingTextIdsAreThoseOfSixCommandWords)
{
    // Both arrays run in step with g_anSlashTextIds, so kSlashTextIdCount must not exceed six. For
    // example, index 4 pairs 186 with "inventory", which is also the textId that row 29 holds in
    // the first test.
    const int32_t want[] = {214, 187, 189, 359, 186, 224};
    const wchar_t* words[] = {L"questlog", L"equip", L"skill", L"durability", L"inventory", L"map"};
    for (size_t i = 0; i < kSlashTextIdCount; ++i) {
        EXPECT_EQ(want[i], g_anSlashTextIds[i]);
        for (const S_SLASH_COMMAND& c : g_aSlashCommands)
            if (std::wcscmp(c.word, words[i]) == 0) {
                EXPECT_EQ(want[i], c.textId) << i;
            }
    }
}

TEST(WideSpace, FindsEitherSpaceAnywhere)
{
    // The wide space is U+3000. Its literal is split before "den" because a hex escape takes in
    // every hex digit that follows, and the d and e would become part of the character. A tab does
    // not count as a space, and null gives 0 just as empty text does.
    const struct {
        const wchar_t* text;
        int want;
    } cases[] = {
        {L" ", 1},          {L"", 0},           {nullptr, 0},         {L"Arden", 0},
        {L"Ar den", 1},     {L" Arden", 1},     {L"Arden ", 1},       {L"Ar\x3000" L"den", 1},
        {L"Ar\tden", 0},    {L"\x3000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : L"(null)");
        EXPECT_EQ(c.want, HasWideSpace(c.text));
    }
}

}  // namespace CALYXO_TEST_FILE
