#pragma once
// The key bindings: the fixed table of key actions, the user's keys in two key sets, an edit copy
// for the key options page, and the lookups that turn a key combination into the set of actions
// it triggers.
#include <cstdint>
#include <map>
#include <vector>

class IKeyOptionSource;

// One row of the key-action table.
struct S_KEY_ACTION {
    int32_t nActionId;     // 1..179
    int32_t nBindable;     // 0: skipped by the owner searches, GetActionTextId and SetBUsesNumpad
    int32_t nTextId;       // display text, text table 1
    const char* pszName;   // null for the unnamed rows
    int32_t nHold;         // 1: acts while the key is held
    uint32_t uDefaultA;    // default key word of set A
    uint32_t uDefaultB;    // default key word of set B
};

// Edit copy of one action's keys while the key options page is open.
struct S_KEY_EDIT {
    uint32_t uKeyWord;
    int32_t nKey1Changed;
    int32_t nKey2Changed;
};

namespace keys {
// Modifier bits of a key (low byte of a 16-bit key; the same bits as the input event's modifier byte).
constexpr uint8_t KEYMOD_CTRL = 0x1;
constexpr uint8_t KEYMOD_SHIFT = 0x2;
constexpr uint8_t KEYMOD_ALT = 0x4;

constexpr int ACTION_SLOTS = 180;   // action ids 0..179
constexpr int MAX_ACTION_ID = 179;
constexpr int MAX_KEY_CODE = 144;
constexpr int ACTION_ROWS = 171;
constexpr int MAX_KEY_CODES_PER_ACTION = 148;
constexpr int MAX_PAD_CODES_PER_ACTION = 162;
constexpr int MAX_PAD_CODE = 161;

// A 16-bit key: (code << 8) | modifiers.
constexpr uint16_t MakeKey(int nCode, int nMods) { return static_cast<uint16_t>(((nCode & 0xFF) << 8) | (nMods & 0xFF)); }
// A key word: key 1 in the low half, key 2 in the high half.
constexpr uint32_t MakeKeyWord(uint16_t uKey1, uint16_t uKey2) { return uint32_t(uKey1) | (uint32_t(uKey2) << 16); }
constexpr int KeyCode(uint16_t uKey) { return uKey >> 8; }
constexpr int KeyMods(uint16_t uKey) { return uKey & 0xFF; }
constexpr uint16_t WordKey1(uint32_t uWord) { return static_cast<uint16_t>(uWord & 0xFFFF); }
constexpr uint16_t WordKey2(uint32_t uWord) { return static_cast<uint16_t>(uWord >> 16); }

// The action ids the UI itself acts on.
constexpr int ACTION_MOVE_FORWARD = 1;
constexpr int ACTION_TARGET_ACTION = 37;
constexpr int ACTION_UP = 39;
constexpr int ACTION_DOWN = 40;
constexpr int ACTION_LEFT = 41;
constexpr int ACTION_RIGHT = 42;
constexpr int ACTION_ESCAPE = 44;
constexpr int ACTION_ENTER = 45;
constexpr int ACTION_NEXT_CONTROL = 46;
constexpr int ACTION_PREV_CONTROL = 47;
} // namespace keys

class CKeyBindings {
public:
    explicit CKeyBindings(IKeyOptionSource* pOptions = nullptr);

    // Where the option bytes come from; null reads every option as 0.
    void SetOptionSource(IKeyOptionSource* pSource) { m_pOptions = pSource; }
    IKeyOptionSource* GetOptionSource() const { return m_pOptions; }
    bool IsNumpadOptionSet() const;

    void LoadDefaults();
    void ResetAllToDefaults();
    void ResetEditsToDefaultsA();
    void ResetEditsToDefaultsB();
    void SetPendingKey(int nSet, int nWhich, int nAction, int nCode, int nMods);
    void DiscardEdits();
    void CommitEdits();
    void ApplyOptions();
    void SetCurrentSet(int nSet);
    int GetCurrentSet() const { return m_nCurrentSet; }
    // Rebuilds every lookup from the current set's active words and the pad options, and raises
    // the four changed notices.
    void Rebuild();

    uint32_t GetKey(int nAction) const;
    uint32_t GetActiveKeyWord(int nSet, int nAction) const;
    const S_KEY_EDIT& GetEditRecord(int nSet, int nAction) const;
    // 180 action flags of the key (code, modifiers), or null when the key triggers nothing.
    const uint8_t* GetActionsForKey(int nCode, int nMods) const;
    // Plain key codes (and their count) that trigger the action; null for an id out of range.
    const uint8_t* GetActionKeyCodes(int nAction, int* pnCount) const;
    const uint8_t* GetActionInputCodes(int nAction, int* pnCount) const;
    bool IsPlainKeyBound(int nCode, int nAction) const;
    bool IsInputCodeBound(int nInputCode, int nAction) const;

    static int GetActionCount();
    static const S_KEY_ACTION* GetActionTable();
    static int GetActionTextId(int nAction);

    int FindKeyOwner(int nSet, int nCode, int* pnAction, int* pnWhich, int* pnUnique) const;
    int FindComboOwner(int nSet, int nMods, int nCode, int* pnAction, int* pnWhich) const;

    static bool IsReservedKey(int nCode);
    static bool IsModifierKey(int nCode);
    static bool IsFunctionKey(int nCode);
    static bool IsNumpadKey(int nCode);
    bool IsTypingKey(int nCode, bool bStrict) const;
    static bool HasCodeAndModifier(int nMods, int nCode) { return nMods != 0 && nCode != 0; }
    bool SetBUsesNumpad() const;

    bool TakeChangedNotice0() { return TakeNotice(0); }
    bool TakeChangedNotice1() { return TakeNotice(1); }
    bool TakeChangedNotice2() { return TakeNotice(2); }
    bool TakeChangedNotice3() { return TakeNotice(3); }
    bool HasBindingsChanged() const { return m_bBindingsChanged != 0; }

private:
    bool TakeNotice(int n);
    void RaiseNotices();
    void AddBinding(int nCode, int nMods, int nAction);
    void FlagKey(int nCode, int nMods, int nAction);
    void AddPadCode(int nAction, int nCode);
    void ResetEditsToDefaults(int nSet);
    static bool IsTypingClass(int nCode);
    static const S_KEY_ACTION* FindRow(int nAction);

    IKeyOptionSource* m_pOptions = nullptr;
    uint32_t m_auActive[2][keys::ACTION_SLOTS];
    S_KEY_EDIT m_aEdit[2][keys::ACTION_SLOTS];
    int32_t m_nCurrentSet = 0;
    uint8_t m_anKeyCodes[keys::ACTION_SLOTS][keys::MAX_KEY_CODES_PER_ACTION];
    int32_t m_anKeyCodeCount[keys::ACTION_SLOTS];
    uint8_t m_anPadCodes[keys::ACTION_SLOTS][keys::MAX_PAD_CODES_PER_ACTION];
    int32_t m_anPadCodeCount[keys::ACTION_SLOTS];
    uint8_t m_anOptionMatrix[keys::MAX_PAD_CODES_PER_ACTION][keys::ACTION_SLOTS];
    uint8_t m_anPlainMatrix[keys::MAX_KEY_CODE + 1][keys::ACTION_SLOTS];
    std::map<uint16_t, std::vector<uint8_t>> m_MapCombos;
    int32_t m_bBindingsChanged = 1;
    int32_t m_abNotice[4] = {};
};

// The program's one set of key bindings.
extern CKeyBindings g_KeyBindings;
