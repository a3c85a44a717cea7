#include "Client/UI/Input/KeyBindings.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Input/UserOptionKeySource.h"

#include "FakeKeyOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {
constexpr int KEY_1 = 2, KEY_R = 19, KEY_T = 20, KEY_W = 17, KEY_F = 33, KEY_TAB = 15, KEY_ENTER = 28;
constexpr int KEY_NUM8 = 72, KEY_NUM0 = 82, KEY_UP = 121, KEY_DOWN = 126, KEY_LEFT = 123, KEY_RIGHT = 124;
constexpr int KEY_ESC = 1, KEY_DELETE = 129, KEY_F1 = 59;
constexpr int C = keys::KEYMOD_CTRL, S = keys::KEYMOD_SHIFT, A = keys::KEYMOD_ALT;

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bindings.SetOptionSource(&options);
        bindings.LoadDefaults();
        bindings.ApplyOptions();
    }
    void Select(int set, int numpad)
    {
        options.keySet = static_cast<uint8_t>(set);
        options.numpad = static_cast<uint8_t>(numpad);
        bindings.ApplyOptions();
    }
    bool Triggers(int code, int mods, int action) const
    {
        const uint8_t* p = bindings.GetActionsForKey(code, mods);
        return p != nullptr && p[action] != 0;
    }
    CFakeKeyOptions options;
    CKeyBindings bindings;
};
} // namespace

TEST_F(KeyBindingsTest, TableHas171RowsWithUniqueIdsInRange)
{
    ASSERT_EQ(CKeyBindings::GetActionCount(), 171);
    std::set<int> ids;
    const S_KEY_ACTION* t = CKeyBindings::GetActionTable();
    for (int i = 0; i < 171; ++i) {
        EXPECT_GE(t[i].nActionId, 1);
        EXPECT_LE(t[i].nActionId, 179);
        ids.insert(t[i].nActionId);
    }
    EXPECT_EQ(ids.size(), 171u);
    EXPECT_STREQ(t[2].pszName, "MoveForward");
    EXPECT_EQ(t[156].nActionId, 44);
    EXPECT_EQ(t[170].nActionId, 161);
}

TEST_F(KeyBindingsTest, GetActionTextIdAnswersOnlyBindableRows)
{
    EXPECT_EQ(CKeyBindings::GetActionTextId(1), 4);
    EXPECT_EQ(CKeyBindings::GetActionTextId(166), 383);
    EXPECT_EQ(CKeyBindings::GetActionTextId(44), -1);   // Escape row is not bindable
    EXPECT_EQ(CKeyBindings::GetActionTextId(46), -1);
    EXPECT_EQ(CKeyBindings::GetActionTextId(170), -1);  // no such row
}

// A key combination reaches the right action in both key sets, with and without the numpad option.
struct S_KEY_CASE {
    int set, numpad, code, mods, action;
    bool expected;
};

TEST_F(KeyBindingsTest, KeyWithModifiersMapsToActionInBothSets)
{
    const S_KEY_CASE cases[] = {
        {0, 0, KEY_W, 0, 1, true},          // W moves forward in set A
        {1, 0, KEY_W, 0, 1, false},         // a bare typing key never binds in set B
        {1, 0, KEY_NUM8, 0, 1, true},       // Num8 still moves forward in set B
        {1, 1, KEY_NUM8, 0, 1, false},      // ... unless numpad keys are typing keys
        {0, 1, KEY_NUM8, 0, 1, true},       // the numpad option does not touch set A
        {0, 0, KEY_R, 0, 8, true},          // R autoruns in set A
        {1, 0, KEY_R, A, 8, true},          // Alt+R in set B
        {1, 1, KEY_R, A, 8, true},
        {0, 0, KEY_R, A, 8, false},
        {1, 0, KEY_NUM0, 0, 8, true},
        {1, 1, KEY_NUM0, 0, 8, false},
        {0, 0, KEY_1, A, 80, true},         // Alt+1 off-casts in set A
        {1, 0, KEY_1, A, 70, true},         // ... and casts skill 1 in set B
        {1, 0, KEY_1, C | A, 80, true},
        {0, 0, KEY_1, C, 118, true},        // Ctrl+1 runs macro 1 in both
        {1, 1, KEY_1, C, 118, true},
        {0, 0, 6, S, 177, true},            // Shift+5: formation skill 1 in set A
        {1, 0, 6, C | S, 177, true},
        {1, 0, 6, S, 177, false},
        {0, 0, KEY_TAB, S, 47, true},       // Shift+Tab: previous control
        {0, 0, KEY_TAB, S, 18, true},       // ... and previous target
        {1, 0, KEY_DELETE, C, 176, true},
        {0, 0, KEY_F1, C, 100, true},
        {0, 0, KEY_T, C, 158, true},
        {1, 0, KEY_T, 0, 157, false},
    };
    for (const S_KEY_CASE& c : cases) {
        Select(c.set, c.numpad);
        EXPECT_EQ(Triggers(c.code, c.mods, c.action), c.expected)
            << "set " << c.set << " numpad " << c.numpad << " code " << c.code << " mods " << c.mods << " action "
            << c.action;
    }
}

TEST_F(KeyBindingsTest, BareTypingKeyInSetBReachesNeitherMapNorMatrix)
{
    Select(1, 0);
    EXPECT_EQ(bindings.GetActionsForKey(KEY_W, 0), nullptr);
    for (int a = 0; a < 180; ++a)
        EXPECT_FALSE(bindings.IsPlainKeyBound(KEY_W, a));
    EXPECT_TRUE(bindings.IsPlainKeyBound(KEY_NUM8, 1));
}

TEST_F(KeyBindingsTest, ArrowKeysAlwaysCarryFocusActions)
{
    for (int set = 0; set < 2; ++set) {
        Select(set, 0);
        EXPECT_TRUE(Triggers(KEY_UP, 0, keys::ACTION_PREV_CONTROL));
        EXPECT_TRUE(Triggers(KEY_LEFT, 0, keys::ACTION_PREV_CONTROL));
        EXPECT_TRUE(Triggers(KEY_DOWN, 0, keys::ACTION_NEXT_CONTROL));
        EXPECT_TRUE(Triggers(KEY_RIGHT, 0, keys::ACTION_NEXT_CONTROL));
        // besides what they are bound to
        EXPECT_TRUE(Triggers(KEY_UP, 0, 17));
        EXPECT_TRUE(Triggers(KEY_UP, 0, keys::ACTION_UP));
        EXPECT_TRUE(Triggers(KEY_DOWN, 0, 19));
        EXPECT_FALSE(Triggers(KEY_UP, 0, keys::ACTION_NEXT_CONTROL));
        EXPECT_TRUE(bindings.IsPlainKeyBound(KEY_DOWN, keys::ACTION_NEXT_CONTROL));
    }
}

TEST_F(KeyBindingsTest, PlainCodeListsCollectEveryPlainKeyOfAnAction)
{
    int n = 0;
    const uint8_t* codes = bindings.GetActionKeyCodes(1, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(codes[0], KEY_W);
    EXPECT_EQ(codes[1], KEY_NUM8);
    codes = bindings.GetActionKeyCodes(keys::ACTION_NEXT_CONTROL, &n);
    ASSERT_EQ(n, 3);  // Tab, Right, Down in code order
    EXPECT_EQ(codes[0], KEY_TAB);
    EXPECT_EQ(codes[1], KEY_RIGHT);
    EXPECT_EQ(codes[2], KEY_DOWN);
    codes = bindings.GetActionKeyCodes(keys::ACTION_ENTER, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(codes[0], KEY_ENTER);
    EXPECT_EQ(bindings.GetActionKeyCodes(180, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(KeyBindingsTest, FindKeyOwnerFindsConflictsAndReportsTheLaterRow)
{
    int action = -1, which = -1, unique = -1;
    EXPECT_EQ(bindings.FindKeyOwner(0, KEY_W, &action, &which, &unique), 1);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(unique, 1);

    // Bind F to Autorun's second key as well: F now has two owners.
    bindings.SetPendingKey(0, 2, 8, KEY_F, 0);
    EXPECT_EQ(bindings.FindKeyOwner(0, KEY_F, &action, &which, &unique), 1);
    EXPECT_EQ(action, 38);  // TargetFollow stands after Autorun in the table
    EXPECT_EQ(which, 1);
    EXPECT_EQ(unique, 0);

    EXPECT_EQ(bindings.FindKeyOwner(0, 39 /* semicolon: bound to nothing */, &action, &which, &unique), 0);
    EXPECT_EQ(bindings.FindKeyOwner(0, KEY_ESC, &action, &which, &unique), 1);  // reserved: not owned
    EXPECT_EQ(action, 0);
    EXPECT_EQ(bindings.FindKeyOwner(2, KEY_W, &action, &which, &unique), 1);
    EXPECT_EQ(bindings.FindKeyOwner(1, KEY_W, &action, &which, &unique), 4);  // typing key in set B
    EXPECT_EQ(bindings.FindKeyOwner(1, KEY_NUM8, &action, &which, &unique), 1);  // strict: numpad not typing
    EXPECT_EQ(action, 1);
}

TEST_F(KeyBindingsTest, FindComboOwnerReturnsFirstRowWithTheCombination)
{
    int action = -1, which = -1;
    EXPECT_EQ(bindings.FindComboOwner(0, A, KEY_1, &action, &which), 3);
    EXPECT_EQ(action, 80);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(bindings.FindComboOwner(0, 0, KEY_NUM0, &action, &which), 3);
    EXPECT_EQ(action, 8);
    EXPECT_EQ(which, 2);
    EXPECT_EQ(bindings.FindComboOwner(1, 0, KEY_W, &action, &which), 4);
    EXPECT_EQ(bindings.FindComboOwner(1, A, KEY_W, &action, &which), 0);
    EXPECT_EQ(bindings.FindComboOwner(0, 0, KEY_ESC, &action, &which), 3);
    EXPECT_EQ(action, 0);
}

TEST_F(KeyBindingsTest, SetPendingKeyIgnoresOutOfRangeArguments)
{
    const S_KEY_EDIT before0 = bindings.GetEditRecord(0, 1);
    bindings.SetPendingKey(0, 1, 0, KEY_F, 0);
    bindings.SetPendingKey(0, 1, 180, KEY_F, 0);
    bindings.SetPendingKey(2, 1, 1, KEY_F, 0);
    bindings.SetPendingKey(0, 3, 1, KEY_F, 0);
    bindings.SetPendingKey(0, 1, 1, 145, 0);
    EXPECT_EQ(bindings.GetEditRecord(0, 1).uKeyWord, before0.uKeyWord);
    EXPECT_EQ(bindings.GetEditRecord(0, 1).nKey1Changed, 0);
    EXPECT_EQ(bindings.GetKey(200), 0u);
    EXPECT_EQ(bindings.GetActiveKeyWord(2, 1), 0u);
}

TEST_F(KeyBindingsTest, CommitAppliesEditsStoresThemAndRebuilds)
{
    bindings.TakeChangedNotice0();
    bindings.SetPendingKey(0, 1, 1, KEY_F, C);  // MoveForward key 1 = Ctrl+F
    EXPECT_TRUE(bindings.HasBindingsChanged());
    EXPECT_TRUE(Triggers(KEY_W, 0, 1));  // not yet active
    bindings.CommitEdits();
    EXPECT_FALSE(Triggers(KEY_W, 0, 1));
    EXPECT_TRUE(Triggers(KEY_F, C, 1));
    EXPECT_TRUE(Triggers(KEY_NUM8, 0, 1));
    EXPECT_EQ(bindings.GetKey(1), keys::MakeKeyWord(keys::MakeKey(KEY_F, C), keys::MakeKey(KEY_NUM8, 0)));
    // Stored with the code in the low byte of each half.
    EXPECT_EQ(options.stored[0][1], (uint32_t(0x0000 | KEY_NUM8) << 16) | uint32_t((C << 8) | KEY_F));
    EXPECT_TRUE(bindings.TakeChangedNotice0());
    EXPECT_FALSE(bindings.TakeChangedNotice0());
    EXPECT_FALSE(bindings.HasBindingsChanged());
}

TEST_F(KeyBindingsTest, CommitWithoutChangesDoesNotRebuild)
{
    bindings.TakeChangedNotice1();
    bindings.CommitEdits();
    EXPECT_FALSE(bindings.TakeChangedNotice1());
}

TEST_F(KeyBindingsTest, DiscardRestoresEditsFromActiveWords)
{
    bindings.SetPendingKey(0, 2, 1, KEY_F, 0);
    bindings.DiscardEdits();
    EXPECT_EQ(bindings.GetEditRecord(0, 1).uKeyWord, bindings.GetActiveKeyWord(0, 1));
    EXPECT_EQ(bindings.GetEditRecord(0, 1).nKey2Changed, 0);
    bindings.CommitEdits();
    EXPECT_TRUE(Triggers(KEY_NUM8, 0, 1));
}

TEST_F(KeyBindingsTest, TypingKeyClassesFollowTheNumpadOption)
{
    EXPECT_TRUE(bindings.IsTypingKey(KEY_W, false));
    EXPECT_FALSE(bindings.IsTypingKey(KEY_NUM8, false));
    options.numpad = 1;
    EXPECT_TRUE(bindings.IsTypingKey(KEY_NUM8, false));
    EXPECT_FALSE(bindings.IsTypingKey(KEY_NUM8, true));
    EXPECT_FALSE(bindings.IsTypingKey(200, false));
    EXPECT_TRUE(CKeyBindings::IsReservedKey(119));
    EXPECT_TRUE(CKeyBindings::IsModifierKey(118));
    EXPECT_TRUE(CKeyBindings::IsFunctionKey(86));
    EXPECT_FALSE(CKeyBindings::IsNumpadKey(106));
}

TEST_F(KeyBindingsTest, SetBUsesNumpadWhenSetBKey2IsANumpadKey)
{
    Select(1, 0);
    EXPECT_FALSE(bindings.SetBUsesNumpad());
    Select(1, 1);
    EXPECT_TRUE(bindings.SetBUsesNumpad());  // Autorun's set-B key 2 is Num0
    Select(0, 1);
    EXPECT_FALSE(bindings.SetBUsesNumpad());
}

TEST_F(KeyBindingsTest, PadAssignmentsFillInputListsAndOptionMatrix)
{
    options.padSingle[0] = 5;    // action 1 (hold)
    options.padSingle[1] = 200;  // out of range: ignored
    options.padPair[1] = 7;      // actions 46 and 42
    options.padShared[0] = 0x0B0A;  // actions 45 and 37
    options.padAction[70] = 0x0C;
    bindings.ApplyOptions();
    int n = 0;
    const uint8_t* codes = bindings.GetActionInputCodes(1, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codes[0], 5);
    EXPECT_FALSE(bindings.IsInputCodeBound(5, 1));  // hold actions stay out of the matrix
    bindings.GetActionInputCodes(4, &n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(bindings.IsInputCodeBound(7, 46));
    EXPECT_TRUE(bindings.IsInputCodeBound(7, 42));
    codes = bindings.GetActionInputCodes(37, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(codes[0], 0x0A);
    EXPECT_EQ(codes[1], 0x0B);
    EXPECT_TRUE(bindings.IsInputCodeBound(0x0C, 70));
}

TEST(UserOptionKeySourceTest, ProgramBindingsReadKeySetAndNumpadFromTheOptionBlock)
{
    const S_USER_OPTIONS saved = g_UserOptions;
    EXPECT_EQ(g_KeyBindings.GetOptionSource(), &g_UserOptionKeySource);
    CKeyBindings bindings(&g_UserOptionKeySource);
    bindings.LoadDefaults();
    g_UserOptions.OptionBytes[17] = 1;
    g_UserOptions.OptionBytes[18] = 1;
    g_UserOptions.PadAssign[5] = 9;                          // pad code for MoveForward
    g_UserOptions.PadAssign[72 + 4 * 70] = 11;               // pad code for ActivateSkill1
    bindings.ApplyOptions();
    EXPECT_EQ(bindings.GetCurrentSet(), 1);
    EXPECT_TRUE(bindings.IsNumpadOptionSet());
    EXPECT_EQ(bindings.GetActionsForKey(72, 0), nullptr);  // Num8 is a typing key now
    int n = 0;
    const uint8_t* codes = bindings.GetActionInputCodes(1, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codes[0], 9);
    EXPECT_TRUE(bindings.IsInputCodeBound(11, 70));
    bindings.SetPendingKey(1, 1, 70, 2, keys::KEYMOD_CTRL);
    bindings.CommitEdits();
    EXPECT_EQ(g_UserOptions.KeyWords2[70] & 0xFFFF, (keys::KEYMOD_CTRL << 8) | 2u);
    g_UserOptions = saved;
}

}  // namespace CALYXO_TEST_FILE
