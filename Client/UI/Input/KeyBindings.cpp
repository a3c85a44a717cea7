/*
 * Maps keys and pad buttons to actions for two key sets, keeping pending edits apart from the
 * active bindings. SetPendingKey changes only the edit records; CommitEdits copies the changed
 * halves into the active words and the option source, while DiscardEdits takes them back. Rebuild
 * derives the lookup tables from the current set's active words and the pad options, so a change
 * to either shows in those lookups only after it has run. The two owner searches read the pending
 * words instead, so a conflict is judged against what is being edited.
 */
#include "Client/UI/Input/KeyBindings.h"

#include "Client/UI/Input/KeyOptionSource.h"
#include "Client/UI/Input/UserOptionKeySource.h"

#include <cstring>

// The program's bindings read the user option block.
CKeyBindings g_KeyBindings(&g_UserOptionKeySource);

namespace {
constexpr int KEY_UP = 121;
constexpr int KEY_LEFT = 123;
constexpr int KEY_RIGHT = 124;
constexpr int KEY_DOWN = 126;

bool IsSetValid(int nSet) { return nSet == 0 || nSet == 1; }
bool IsActionValid(int nAction) { return nAction >= 0 && nAction <= keys::MAX_ACTION_ID; }

// The pad options that name one action each, in option order.
constexpr int PAD_SINGLE_ACTIONS[8] = {1, 4, 2, 3, 14, 13, 15, 12};
// The pad options shared by two actions each.
constexpr int PAD_PAIR_ACTIONS[4][2] = {{47, 39}, {46, 42}, {46, 40}, {47, 41}};
} // namespace

CKeyBindings::CKeyBindings(IKeyOptionSource* pOptions) : m_pOptions(pOptions)
{
    // An all-zero word means no key, because AddBinding refuses code 0. Until defaults are loaded,
    // every action is therefore unbound.
    std::memset(m_auActive, 0, sizeof(m_auActive));
    std::memset(m_aEdit, 0, sizeof(m_aEdit));
    std::memset(m_anKeyCodes, 0, sizeof(m_anKeyCodes));
    std::memset(m_anKeyCodeCount, 0, sizeof(m_anKeyCodeCount));
    std::memset(m_anPadCodes, 0, sizeof(m_anPadCodes));
    std::memset(m_anPadCodeCount, 0, sizeof(m_anPadCodeCount));
    std::memset(m_anOptionMatrix, 0, sizeof(m_anOptionMatrix));
    std::memset(m_anPlainMatrix, 0, sizeof(m_anPlainMatrix));
}

bool CKeyBindings::IsNumpadOptionSet() const
{
    return m_pOptions != nullptr && m_pOptions->GetNumpadOption() == 1;
}

// Returns the first row with this id whether or not it is bindable, unlike GetActionTextId, which
// skips rows that are not.
const S_KEY_ACTION* CKeyBindings::FindRow(int nAction)
{
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i)
        if (pTable[i].nActionId == nAction)
            return &pTable[i];
    return nullptr;
}

int CKeyBindings::GetActionTextId(int nAction)
{
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i)
        if (pTable[i].nBindable && pTable[i].nActionId == nAction)
            return pTable[i].nTextId;
    return -1;
}

// Fills active and edit words alike, so editing starts from the bindings in force. The lookup
// tables are not touched; the caller has to run Rebuild.
void CKeyBindings::LoadDefaults()
{
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i) {
        const int nId = pTable[i].nActionId;
        m_auActive[0][nId] = pTable[i].uDefaultA;
        m_auActive[1][nId] = pTable[i].uDefaultB;
        m_aEdit[0][nId].uKeyWord = pTable[i].uDefaultA;
        m_aEdit[1][nId].uKeyWord = pTable[i].uDefaultB;
    }
}

void CKeyBindings::ResetAllToDefaults()
{
    // LoadDefaults writes only actions that have a table row, so without this clearing the other
    // slots would keep their old words.
    std::memset(m_auActive, 0, sizeof(m_auActive));
    std::memset(m_aEdit, 0, sizeof(m_aEdit));
    LoadDefaults();
    Rebuild();
}

void CKeyBindings::ResetEditsToDefaults(int nSet)
{
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i) {
        // nSet is used as an index unchecked and must be 0 or 1. Marking both halves changed makes
        // CommitEdits copy the whole default word, even over a half that already matches.
        S_KEY_EDIT& edit = m_aEdit[nSet][pTable[i].nActionId];
        edit.uKeyWord = nSet == 0 ? pTable[i].uDefaultA : pTable[i].uDefaultB;
        edit.nKey1Changed = 1;
        edit.nKey2Changed = 1;
    }
    // The active words have not changed yet, so the defaults take effect only at CommitEdits; this
    // call does raise the notices.
    Rebuild();
}

void CKeyBindings::ResetEditsToDefaultsA() { ResetEditsToDefaults(0); }
void CKeyBindings::ResetEditsToDefaultsB() { ResetEditsToDefaults(1); }

void CKeyBindings::SetPendingKey(int nSet, int nWhich, int nAction, int nCode, int nMods)
{
    // A bad argument leaves everything as it was. Code 0 is allowed and leaves that half of the
    // word without a key.
    if (!IsSetValid(nSet) || (nWhich != 1 && nWhich != 2) || nAction < 1 || nAction > keys::MAX_ACTION_ID ||
        nCode < 0 || nCode > keys::MAX_KEY_CODE || nMods < 0 || nMods > 0xFF)
        return;
    S_KEY_EDIT& edit = m_aEdit[nSet][nAction];
    const uint32_t uKey = keys::MakeKey(nCode, nMods);
    if (nWhich == 1) {
        // The first key fills the low 16 bits and the second the high 16, each as code then
        // modifiers. Code 30 with modifiers 2 is 0x1E02; as the second key it becomes 0x1E020000,
        // combined with the untouched low half.
        edit.uKeyWord = (edit.uKeyWord & 0xFFFF0000u) | uKey;
        edit.nKey1Changed = 1;
    } else {
        edit.uKeyWord = (edit.uKeyWord & 0x0000FFFFu) | (uKey << 16);
        edit.nKey2Changed = 1;
    }
    m_bBindingsChanged = 1;
}

void CKeyBindings::DiscardEdits()
{
    for (int s = 0; s < 2; ++s) {
        for (int a = 0; a < keys::ACTION_SLOTS; ++a) {
            S_KEY_EDIT& edit = m_aEdit[s][a];
            // Each half has its own flag, so only the edited half is taken back from the active
            // word.
            if (edit.nKey1Changed)
                edit.uKeyWord = (edit.uKeyWord & 0xFFFF0000u) | (m_auActive[s][a] & 0xFFFFu);
            if (edit.nKey2Changed)
                edit.uKeyWord = (edit.uKeyWord & 0x0000FFFFu) | (m_auActive[s][a] & 0xFFFF0000u);
            edit.nKey1Changed = 0;
            edit.nKey2Changed = 0;
        }
    }
}

namespace {
// The option block keeps each key with the code in the low byte, the reverse of a key here.
uint16_t SwapKeyBytes(uint16_t uKey) { return static_cast<uint16_t>((uKey >> 8) | ((uKey & 0xFF) << 8)); }
} // namespace

void CKeyBindings::CommitEdits()
{
    bool bAny = false;
    for (int s = 0; s < 2; ++s) {
        for (int a = 0; a < keys::ACTION_SLOTS; ++a) {
            S_KEY_EDIT& edit = m_aEdit[s][a];
            if (!edit.nKey1Changed && !edit.nKey2Changed)
                continue;
            // Starting from the active word keeps the half that was not edited.
            uint32_t uWord = m_auActive[s][a];
            if (edit.nKey1Changed)
                uWord = (uWord & 0xFFFF0000u) | (edit.uKeyWord & 0xFFFFu);
            if (edit.nKey2Changed)
                uWord = (uWord & 0x0000FFFFu) | (edit.uKeyWord & 0xFFFF0000u);
            m_auActive[s][a] = uWord;
            edit.nKey1Changed = 0;
            edit.nKey2Changed = 0;
            if (m_pOptions != nullptr) {
                // Each half is swapped separately and stays in its place: a first key 0x1E02 is
                // stored as 0x021E, still in the low 16 bits.
                const uint32_t uStored = SwapKeyBytes(keys::WordKey1(uWord)) |
                                         (uint32_t(SwapKeyBytes(keys::WordKey2(uWord))) << 16);
                m_pOptions->SetStoredKeyWord(s, a, uStored);
            }
            bAny = true;
        }
    }
    // Without a changed half there is no rebuild, so no notice is raised either.
    if (!bAny)
        return;
    Rebuild();
    m_bBindingsChanged = 0;
}

void CKeyBindings::ApplyOptions()
{
    m_MapCombos.clear();
    // Only the option value 1 selects set 1; any other value, or no option source, selects set 0.
    // The active key words stay as they are, while Rebuild reads the pad options afresh.
    m_nCurrentSet = (m_pOptions != nullptr && m_pOptions->GetKeySetOption() == 1) ? 1 : 0;
    Rebuild();
    m_bBindingsChanged = 0;
}

void CKeyBindings::SetCurrentSet(int nSet)
{
    // GetKey follows the new set at once, but the lookup tables still describe the old one until
    // the next Rebuild.
    m_nCurrentSet = nSet;
}

uint32_t CKeyBindings::GetKey(int nAction) const
{
    if (!IsActionValid(nAction) || !IsSetValid(m_nCurrentSet))
        return 0;
    return m_auActive[m_nCurrentSet][nAction];
}

uint32_t CKeyBindings::GetActiveKeyWord(int nSet, int nAction) const
{
    if (!IsSetValid(nSet) || !IsActionValid(nAction))
        return 0;
    return m_auActive[nSet][nAction];
}

const S_KEY_EDIT& CKeyBindings::GetEditRecord(int nSet, int nAction) const
{
    // A shared zero record lets the function return a valid reference for bad arguments too.
    static const S_KEY_EDIT s_zero = {0, 0, 0};
    if (!IsSetValid(nSet) || !IsActionValid(nAction))
        return s_zero;
    return m_aEdit[nSet][nAction];
}

const uint8_t* CKeyBindings::GetActionsForKey(int nCode, int nMods) const
{
    if (nCode < 0 || nCode > 0xFF || nMods < 0 || nMods > 0xFF)
        return nullptr;
    // The result points to one flag per action slot, indexed by action id. It lives inside the
    // map, so it must not be kept across a Rebuild, which clears the map.
    auto it = m_MapCombos.find(keys::MakeKey(nCode, nMods));
    return it == m_MapCombos.end() ? nullptr : it->second.data();
}

const uint8_t* CKeyBindings::GetActionKeyCodes(int nAction, int* pnCount) const
{
    if (!IsActionValid(nAction)) {
        if (pnCount) *pnCount = 0;
        return nullptr;
    }
    // Only the first *pnCount bytes are meaningful: Rebuild resets the counts but not the arrays,
    // so older codes can remain behind them.
    if (pnCount) *pnCount = m_anKeyCodeCount[nAction];
    return m_anKeyCodes[nAction];
}

const uint8_t* CKeyBindings::GetActionInputCodes(int nAction, int* pnCount) const
{
    if (!IsActionValid(nAction)) {
        if (pnCount) *pnCount = 0;
        return nullptr;
    }
    if (pnCount) *pnCount = m_anPadCodeCount[nAction];
    return m_anPadCodes[nAction];
}

bool CKeyBindings::IsPlainKeyBound(int nCode, int nAction) const
{
    if (nCode < 0 || nCode > keys::MAX_KEY_CODE || !IsActionValid(nAction))
        return false;
    return m_anPlainMatrix[nCode][nAction] != 0;
}

bool CKeyBindings::IsInputCodeBound(int nInputCode, int nAction) const
{
    if (nInputCode < 0 || nInputCode >= keys::MAX_PAD_CODES_PER_ACTION || !IsActionValid(nAction))
        return false;
    return m_anOptionMatrix[nInputCode][nAction] != 0;
}

bool CKeyBindings::IsReservedKey(int nCode)
{
    // Both owner searches answer for these codes as they do for a key already taken, so a reserved
    // key is not reported as free.
    return nCode == 1 || nCode == 41 || nCode == 58 || nCode == 70 || nCode == 119;
}

bool CKeyBindings::IsModifierKey(int nCode)
{
    return nCode == 29 || nCode == 42 || nCode == 54 || nCode == 56 || nCode == 107 || nCode == 118;
}

bool CKeyBindings::IsFunctionKey(int nCode)
{
    return (nCode >= 59 && nCode <= 68) || nCode == 85 || nCode == 86;
}

bool CKeyBindings::IsNumpadKey(int nCode)
{
    return nCode == 55 || (nCode >= 71 && nCode <= 83) || nCode == 116;
}

bool CKeyBindings::IsTypingClass(int nCode)
{
    return (nCode >= 2 && nCode <= 13) || (nCode >= 16 && nCode <= 27) || (nCode >= 30 && nCode <= 41) ||
           (nCode >= 43 && nCode <= 53) || nCode == 55 || nCode == 57 || (nCode >= 71 && nCode <= 83) ||
           nCode == 96 || nCode == 99 || nCode == 116;
}

bool CKeyBindings::IsTypingKey(int nCode, bool bStrict) const
{
    if (nCode < 0 || nCode > keys::MAX_KEY_CODE)
        return false;
    // Numpad codes also belong to the typing class, so they have to be tested first. Code 75
    // counts as typing only with the numpad option at 1 and bStrict false; without this branch it
    // would always count.
    if (IsNumpadKey(nCode))
        return IsNumpadOptionSet() && !bStrict;
    return IsTypingClass(nCode);
}

bool CKeyBindings::SetBUsesNumpad() const
{
    if (m_nCurrentSet != 1 || m_pOptions == nullptr || m_pOptions->GetNumpadOption() == 0)
        return false;
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i) {
        if (!pTable[i].nBindable)
            continue;
        // Only the second key of each bindable action is examined, and its modifiers are ignored.
        if (IsNumpadKey(keys::KeyCode(keys::WordKey2(m_auActive[1][pTable[i].nActionId]))))
            return true;
    }
    return false;
}

bool CKeyBindings::TakeNotice(int n)
{
    // Reading a notice clears it, so several rebuilds between two calls are reported once. The
    // index n is not checked and must lie inside the array.
    const bool bRaised = m_abNotice[n] != 0;
    m_abNotice[n] = 0;
    return bRaised;
}

void CKeyBindings::RaiseNotices()
{
    for (int& n : m_abNotice)
        n = 1;
}

void CKeyBindings::FlagKey(int nCode, int nMods, int nAction)
{
    // The first use of a combination creates an empty vector, which is sized to all action slots
    // before being indexed. Several actions can thus share one combination.
    std::vector<uint8_t>& flags = m_MapCombos[keys::MakeKey(nCode, nMods)];
    if (flags.empty())
        flags.assign(keys::ACTION_SLOTS, 0);
    flags[nAction] = 1;
}

void CKeyBindings::AddBinding(int nCode, int nMods, int nAction)
{
    // Words are passed in without a check for empty halves; a missing key has code 0 and is
    // dropped here.
    if (nCode < 1 || nCode > keys::MAX_KEY_CODE || !IsActionValid(nAction))
        return;
    if (nMods == 0) {
        // Key set B leaves bare typing keys to chat.
        if (m_nCurrentSet == 1 && IsTypingKey(nCode, false))
            return;
        m_anPlainMatrix[nCode][nAction] = 1;
    }
    FlagKey(nCode, nMods, nAction);
}

void CKeyBindings::AddPadCode(int nAction, int nCode)
{
    // Pad words are unpacked byte by byte, so unused zero bytes arrive here and are dropped.
    if (nCode < 1 || nCode > keys::MAX_PAD_CODE || !IsActionValid(nAction))
        return;
    // Once an action's list is full, a further code is dropped from the option matrix as well as
    // from the list. Duplicates are not filtered, so a repeated code uses up another place.
    if (m_anPadCodeCount[nAction] >= keys::MAX_PAD_CODES_PER_ACTION)
        return;
    m_anPadCodes[nAction][m_anPadCodeCount[nAction]++] = static_cast<uint8_t>(nCode);
    const S_KEY_ACTION* pRow = FindRow(nAction);
    // An action marked as hold keeps the code in its list but gets no matrix entry. An action
    // without a table row is treated as not hold.
    if (pRow == nullptr || !pRow->nHold)
        m_anOptionMatrix[nCode][nAction] = 1;
}

void CKeyBindings::Rebuild()
{
    // Every rebuild tells the four consumers of key names to refresh them.
    RaiseNotices();
    // The combination map and the plain-key matrix, from the current set's active words.
    m_MapCombos.clear();
    std::memset(m_anPlainMatrix, 0, sizeof(m_anPlainMatrix));
    // An invalid current set falls back to set 0 here, whereas GetKey answers 0 for it.
    const int nSet = IsSetValid(m_nCurrentSet) ? m_nCurrentSet : 0;
    for (int a = 0; a < keys::ACTION_SLOTS; ++a) {
        const uint32_t uWord = m_auActive[nSet][a];
        const uint16_t uKey1 = keys::WordKey1(uWord);
        const uint16_t uKey2 = keys::WordKey2(uWord);
        AddBinding(keys::KeyCode(uKey1), keys::KeyMods(uKey1), a);
        AddBinding(keys::KeyCode(uKey2), keys::KeyMods(uKey2), a);
    }
    // The arrow keys always move the control focus as well.
    for (int nCode : {KEY_UP, KEY_LEFT}) {
        // This adds to whatever is already bound to the arrow, so one arrow key can carry both its
        // bound action and the focus move.
        m_anPlainMatrix[nCode][keys::ACTION_PREV_CONTROL] = 1;
        FlagKey(nCode, 0, keys::ACTION_PREV_CONTROL);
    }
    for (int nCode : {KEY_DOWN, KEY_RIGHT}) {
        m_anPlainMatrix[nCode][keys::ACTION_NEXT_CONTROL] = 1;
        FlagKey(nCode, 0, keys::ACTION_NEXT_CONTROL);
    }

    // Each action's list of key codes that trigger it without a modifier.
    std::memset(m_anKeyCodeCount, 0, sizeof(m_anKeyCodeCount));
    // Codes are visited in ascending order, so when an action has too many, the highest ones are
    // left out. The map must be complete by now, arrow entries included, since the lists are read
    // from it.
    for (int nCode = 0; nCode <= keys::MAX_KEY_CODE; ++nCode) {
        auto it = m_MapCombos.find(keys::MakeKey(nCode, 0));
        if (it == m_MapCombos.end())
            continue;
        for (int a = 0; a < keys::ACTION_SLOTS; ++a) {
            if (it->second[a] && m_anKeyCodeCount[a] < keys::MAX_KEY_CODES_PER_ACTION)
                m_anKeyCodes[a][m_anKeyCodeCount[a]++] = static_cast<uint8_t>(nCode);
        }
    }

    // Each action's list of pad buttons and the option matrix, from the pad options.
    std::memset(m_anPadCodeCount, 0, sizeof(m_anPadCodeCount));
    std::memset(m_anOptionMatrix, 0, sizeof(m_anOptionMatrix));
    // The pad tables were cleared just above, so without an option source no pad button triggers
    // anything.
    if (m_pOptions == nullptr)
        return;
    // The order of the sources matters because lists have a fixed capacity: single options come
    // first, then pairs, shared words and per-action words, and the later codes are lost when a
    // list fills up.
    for (int i = 0; i < 8; ++i) {
        const int nCode = m_pOptions->GetPadSingle(i);
        if (nCode >= 1 && nCode <= keys::MAX_PAD_CODE) {
            m_anPadCodeCount[PAD_SINGLE_ACTIONS[i]] = 0;
            AddPadCode(PAD_SINGLE_ACTIONS[i], nCode);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int nCode = m_pOptions->GetPadPair(i);
        AddPadCode(PAD_PAIR_ACTIONS[i][0], nCode);
        // One button serves both actions of a pair, and an action can occur in two pairs: action
        // 47 takes the codes of options 0 and 3.
        AddPadCode(PAD_PAIR_ACTIONS[i][1], nCode);
    }
    const uint32_t uEnter = m_pOptions->GetPadSharedWord(0);
    const uint32_t uEscape = m_pOptions->GetPadSharedWord(1);
    for (int b = 0; b < 4; ++b) {
        // Each word packs up to four codes, lowest byte first: 0x00000705 yields 5, 7, 0 and 0,
        // and the zeros are dropped by AddPadCode.
        const int nCode = (uEnter >> (8 * b)) & 0xFF;
        AddPadCode(keys::ACTION_ENTER, nCode);
        AddPadCode(keys::ACTION_TARGET_ACTION, nCode);
    }
    for (int b = 0; b < 4; ++b)
        AddPadCode(keys::ACTION_ESCAPE, (uEscape >> (8 * b)) & 0xFF);
    for (int a = 1; a <= keys::MAX_ACTION_ID; ++a) {
        const uint32_t uWord = m_pOptions->GetPadActionWord(a);
        for (int b = 0; b < 4; ++b)
            AddPadCode(a, (uWord >> (8 * b)) & 0xFF);
    }
}

int CKeyBindings::FindKeyOwner(int nSet, int nCode, int* pnAction, int* pnWhich, int* pnUnique) const
{
    if (pnAction) *pnAction = 0;
    if (pnWhich) *pnWhich = 0;
    if (pnUnique) *pnUnique = 0;
    // The result 1 means taken or refused, 4 a typing key that set 1 may not use bare, and 0 free.
    // For a refused key the outputs stay 0.
    if (nCode == 0 || !IsSetValid(nSet) || IsReservedKey(nCode))
        return 1;
    // The strict test leaves numpad keys out, so they can be bound in set 1 whatever the numpad
    // option says.
    if (nSet == 1 && IsTypingKey(nCode, true))
        return 4;
    const S_KEY_ACTION* pTable = GetActionTable();
    int nMatches = 0;
    for (int i = 0; i < keys::ACTION_ROWS; ++i) {
        if (!pTable[i].nBindable)
            continue;
        const uint32_t uWord = m_aEdit[nSet][pTable[i].nActionId].uKeyWord;
        int nWhich = 0;
        // The whole 16-bit key is compared with modifiers 0, so an action bound to the same code
        // with a modifier is no match.
        if (keys::WordKey1(uWord) == keys::MakeKey(nCode, 0))
            nWhich = 1;
        else if (keys::WordKey2(uWord) == keys::MakeKey(nCode, 0))
            nWhich = 2;
        if (nWhich == 0)
            continue;
        // The search goes on after a match to learn whether the owner is unique, so with several
        // owners the outputs name the last one in table order. An action holding the key in both
        // halves counts once, as key 1.
        ++nMatches;
        if (pnAction) *pnAction = pTable[i].nActionId;
        if (pnWhich) *pnWhich = nWhich;
    }
    if (nMatches == 0)
        return 0;
    if (pnUnique) *pnUnique = nMatches == 1 ? 1 : 0;
    return 1;
}

int CKeyBindings::FindComboOwner(int nSet, int nMods, int nCode, int* pnAction, int* pnWhich) const
{
    if (pnAction) *pnAction = 0;
    if (pnWhich) *pnWhich = 0;
    // Here 3 means taken or refused, where FindKeyOwner uses 1; the results 0 and 4 mean the same
    // in both.
    if (nCode == 0 || !IsSetValid(nSet) || IsReservedKey(nCode))
        return 3;
    // Only a bare typing key is refused: in set 1, code 30 with modifiers 0 gives 4, while with
    // modifiers 1 it goes on to the search.
    if (nSet == 1 && nMods == 0 && IsTypingKey(nCode, true))
        return 4;
    const uint16_t uKey = keys::MakeKey(nCode, nMods);
    const S_KEY_ACTION* pTable = GetActionTable();
    for (int i = 0; i < keys::ACTION_ROWS; ++i) {
        if (!pTable[i].nBindable)
            continue;
        const uint32_t uWord = m_aEdit[nSet][pTable[i].nActionId].uKeyWord;
        int nWhich = 0;
        if (keys::WordKey1(uWord) == uKey)
            nWhich = 1;
        else if (keys::WordKey2(uWord) == uKey)
            nWhich = 2;
        // The first owner in table order ends the search, and no uniqueness is reported.
        if (nWhich != 0) {
            if (pnAction) *pnAction = pTable[i].nActionId;
            if (pnWhich) *pnWhich = nWhich;
            return 3;
        }
    }
    return 0;
}
